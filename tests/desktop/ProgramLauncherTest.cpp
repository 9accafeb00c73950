// Outside programs get each argument whole: no shell ever sees a path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <fstream>
#include <sstream>

#include "desktop/ProgramLauncher.h"
#include "tests/desktop/Recorder.h"
#include "tests/support/TempTree.h"

namespace {

TEST(ProgramLauncherTest, EachArgumentArrivesWholeAsItsBytesAndNothingElseRuns) {
  TempTree tree;
  const std::string log = tree.Path("log.txt");
  const std::string recorder = MakeRecorder(tree, log);
  // Both substitutions in the second argument, $(...) and backquotes, name this file. A shell that
  // expanded the argument would create it, so its absence at the end shows that none did.
  const std::string marker = tree.Path("ran");
  const std::vector<std::string> arguments = {
      tree.Path("with blank/and 'quotes' \"too\"/"),
      tree.Path("semi;colon/$(touch " + marker + ")/`touch " + marker + "`"),
      tree.Path("-rf"),
      "日本語のフォルダ/",
      tree.Path("caf\xe9.txt"),                  // Latin-1: not UTF-8
      tree.Path("\x93\xfa\x96\x7b\x8c\xea.txt"),  // Shift_JIS: not UTF-8
  };
  ASSERT_TRUE(StartProgram(recorder, arguments));
  // The recorder runs beside the test and moves its log into place only when complete, so once the
  // file exists it can be read whole. The wait gives up after five seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(log)); }, 5000));
  std::string expected;
  for (const std::string& a : arguments) expected += a + "\n";
  EXPECT_EQ(ReadLog(log), expected);
  EXPECT_FALSE(std::ifstream(marker).good()) << "a shell ran part of a path";
}

TEST(ProgramLauncherTest, AProgramThatCannotStartIsReported) {
  TempTree tree;
  const std::string notExecutable = tree.WriteFile("plain", "#!/bin/sh\n");
  const std::string badInterpreter = tree.WriteFile("bad", "#!/nonexistent/interpreter\n");
  // The execute bit takes this script past the permission check, so that starting it fails later,
  // at the interpreter its first line names.
  chmod(badInterpreter.c_str(), 0755);
  EXPECT_FALSE(StartProgram("sokuro-no-such-program-here", {"x"}));
  EXPECT_FALSE(StartProgram("/nonexistent/program", {"x"}));
  EXPECT_FALSE(StartProgram(notExecutable, {"x"}));
  EXPECT_FALSE(StartProgram(badInterpreter, {"x"}));  // exec itself fails
  EXPECT_FALSE(StartProgram("", {}));
}

}  // namespace
