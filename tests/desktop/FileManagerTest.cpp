// The file manager is started through xdg-open with the folder as its one
// argument.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <cstdlib>

#include "desktop/FileManager.h"
#include "tests/desktop/Recorder.h"
#include "tests/support/TempTree.h"

namespace {

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeRecorder(m_tree, m_log, "bin/xdg-open");
    m_oldPath = std::getenv("PATH");
    setenv("PATH", (m_tree.Path("bin") + ":" + m_oldPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }
  bool WaitForLog() {
    return QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(m_log)); }, 5000);
  }

  TempTree m_tree;
  std::string m_log = m_tree.Path("log.txt");
  std::string m_oldPath;
};

TEST_F(FileManagerTest, FolderWithShellCharactersIsOneArgument) {
  const std::string folder = m_tree.MakeDir("-rf a b/'q' \"d\";$(touch ran)/日本語/");
  ASSERT_TRUE(OpenFolderInFileManager(folder));
  ASSERT_TRUE(WaitForLog());
  EXPECT_EQ(ReadLog(m_log), folder + "\n");
  EXPECT_FALSE(QFile::exists("ran"));
}

TEST_F(FileManagerTest, NonUtf8FolderGoesAsAFileUrl) {
  ASSERT_TRUE(OpenFolderInFileManager("/tmp/caf\xe9 x/"));
  ASSERT_TRUE(WaitForLog());
  EXPECT_EQ(ReadLog(m_log), "file:///tmp/caf%E9%20x/\n");
}

TEST_F(FileManagerTest, WithoutXdgOpenNothingStarts) {
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(OpenFolderInFileManager("/tmp/"));
}

}  // namespace
