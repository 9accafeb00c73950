#pragma once
#include <vector>

#include "engine/View.h"

// A view that remembers the hints it was sent.
class RecordingView : public CView {
 public:
  void OnUpdate(CView* sender, int hint) override {
    senders.push_back(sender);
    hints.push_back(hint);
  }
  int Count(int hint) const {
    int n = 0;
    for (int h : hints) n += h == hint;
    return n;
  }
  std::vector<CView*> senders;
  std::vector<int> hints;
};
