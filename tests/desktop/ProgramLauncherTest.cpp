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

TEST(ProgramLauncherTest, EachArgumentArrivesWholeAndNothingElseRuns) {
  TempTree tree;
  const std::string log = tree.Path("log.txt");
  const std::string recorder = MakeRecorder(tree, log);
  const std::string marker = tree.Path("ran");
  const QStringList arguments = {
      QString::fromStdString(tree.Path("with blank/and 'quotes' \"too\"/")),
      QString::fromStdString(tree.Path("semi;colon/$(touch " + marker + ")/`touch " + marker + "`")),
      QString::fromStdString(tree.Path("-rf")),
      QStringLiteral("日本語のフォルダ/")};
  ASSERT_TRUE(StartProgram(QString::fromStdString(recorder), arguments));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(log)); }, 5000));
  std::string expected;
  for (const QString& a : arguments) expected += a.toStdString() + "\n";
  EXPECT_EQ(ReadLog(log), expected);
  EXPECT_FALSE(std::ifstream(marker).good()) << "a shell ran part of a path";
}

TEST(ProgramLauncherTest, MissingProgramIsReported) {
  EXPECT_FALSE(StartProgram("sokuro-no-such-program-here", {"x"}));
  EXPECT_FALSE(StartProgram("/nonexistent/program", {"x"}));
}

}  // namespace
