#pragma once
// The folder tree the output tests scan, and helpers to write expectations.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/ScanProcess.h"
#include "tests/support/TempTree.h"

// "日本語です" in Shift_JIS.
inline const std::string kSjisText = "\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7";

// Builds, under the tree's root:
//   a.txt              "abc" + Shift_JIS text      finding S at 3
//   plain.txt          ASCII only                  none
//   prog.exe           Shift_JIS text              none: the extension filter skips it
//   sub/b.txt          ISO-2022-JP "日本" + "\n"    finding J at 1
//   sub/notes.log      ASCII only                  none
//   sub/deeper/c.dat   UTF-16LE "日本語ですOK"       finding U at 0
// At most one file per folder has findings and the scan lists a folder's
// entries after those of the folders above it, so the order of the findings
// does not depend on the order the file system lists entries in.
void BuildGoldenTree(TempTree& tree);

// `text` with every "{root}" replaced by the tree's root without its final '/'.
std::string WithRoot(std::string text, const TempTree& tree);

// The UTF-16LE bytes of `text`.
std::string Utf16Le(std::u16string_view text);

// The golden tree, scanned with its root as the working folder, so that the
// paths typed are relative ones.
class GoldenTreeInRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildGoldenTree(tree);
    inRoot.workingFolder = tree.Root();
  }
  ScanRun Scan(const std::vector<std::string>& args) { return RunScan(args, inRoot); }

  TempTree tree;
  ScanRunOptions inRoot;
};
