#pragma once
#include "engine/ResultRecord.h"

// Turns findings into output, one finding at a time, in the order given.
class CFindingWriter {
 public:
  CFindingWriter() = default;
  virtual ~CFindingWriter() = default;
  CFindingWriter(const CFindingWriter&) = delete;
  CFindingWriter& operator=(const CFindingWriter&) = delete;

  virtual void Write(const CResultRecord& record) = 0;
};
