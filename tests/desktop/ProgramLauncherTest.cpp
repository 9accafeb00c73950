// Outside programs get each argument whole: no shell ever sees a path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <fstream>
#include <sstream>

#include "desktop/ProgramLauncher.h"
#include "tests/support/TempTree.h"

namespace {

// A fake program that writes each argument on a line of its own into `log`,
// which appears only once it is complete.
std::string MakeRecorder(TempTree& tree, const std::string& log) {
  const std::string path = tree.WriteFile(
      "bin/recorder", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log +
                          ".part' && mv '" + log + ".part' '" + log + "'\n");
  chmod(path.c_str(), 0755);
  return path;
}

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
  std::ifstream in(log);
  std::stringstream expected;
  for (const QString& a : arguments) expected << a.toStdString() << "\n";
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), expected.str());
  EXPECT_FALSE(std::ifstream(marker).good()) << "a shell ran part of a path";
}

TEST(ProgramLauncherTest, MissingProgramIsReported) {
  EXPECT_FALSE(StartProgram("sokuro-no-such-program-here", {"x"}));
  EXPECT_FALSE(StartProgram("/nonexistent/program", {"x"}));
}

}  // namespace
