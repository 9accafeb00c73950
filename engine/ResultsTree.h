#pragma once
// What the document and the application ask of a results view, whatever it is
// drawn with: how many items its tree holds, and opening or closing every
// file item.

class CResultsTree {
 public:
  virtual ~CResultsTree() = default;
  virtual int TreeItemCount() const = 0;
  virtual void ExpandAll() = 0;
  virtual void CollapseAll() = 0;
  // Shows the result of ExpandAll or CollapseAll at once.
  virtual void RepaintNow() = 0;
};
