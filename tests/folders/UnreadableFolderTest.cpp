// A folder that cannot be read shows no expand button and scans nothing, with
// no message. Root reads every folder, so as root the check runs in a child
// process of this test binary that becomes the user "nobody" first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "tests/folders/FolderViewFixture.h"

namespace {

constexpr const char* kRootVariable = "SOKURO_TEST_UNREADABLE_ROOT";

class UnreadableFolderTest : public FolderViewFixture {
 protected:
  // `root` holds open/sub/ and closed/inner/, "closed" without read permission.
  void CheckUnreadable(const std::string& root) {
    SaveStartFolder(root);
    Start();
    QTreeWidgetItem* top = FindItem(View(), root);
    ASSERT_NE(top, nullptr);
    top->setExpanded(true);
    QTreeWidgetItem* open = FindItem(View(), root + "open/");
    QTreeWidgetItem* closed = FindItem(View(), root + "closed/");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(open->childCount(), 1);
    EXPECT_EQ(closed->childCount(), 0) << "an unreadable folder shows an expand button";

    ClickItem(View(), root + "closed/");
    EXPECT_EQ(Doc().m_strFolder, root + "closed/");
    EXPECT_TRUE(Doc().m_scanQueue.empty());
    PumpToEnd();
    EXPECT_TRUE(Doc().m_scanResults.empty());
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible()) << "a message was shown";
  }
};

TEST_F(UnreadableFolderTest, NoExpandButtonNoScanNoMessage) {
  m_data.MakeDir("open/sub");
  m_data.WriteFile("closed/inner/a.txt", "abc\x93\xfa\x96\x7b\x8c\xea\x82\xc5\n");
  m_data.WriteFile("closed/b.txt", "abc\x93\xfa\x96\x7b\x8c\xea\x82\xc5\n");
  ASSERT_EQ(chmod(m_data.Path("closed").c_str(), 0311), 0);
  if (geteuid() != 0) {
    CheckUnreadable(m_data.Root());
    return;
  }
  ASSERT_EQ(chmod(m_data.Root().c_str(), 0755), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv(kRootVariable, m_data.Root().c_str(), 1);
    setenv("SOKURO_TEST_AS_NOBODY", "1", 1);
    execl("/proc/self/exe", "folders_tests", "--gtest_filter=UnreadableFolderChild.*", nullptr);
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "cannot become the user nobody here, so root would read every folder";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check as the user nobody failed (its output is above)";
}

// The child's part; skipped when the test binary runs on its own.
class UnreadableFolderChild : public UnreadableFolderTest {};
TEST_F(UnreadableFolderChild, AsNobody) {
  const char* root = std::getenv(kRootVariable);
  if (!root) GTEST_SKIP() << "runs only as the child process of UnreadableFolderTest";
  CheckUnreadable(root);
}

}  // namespace
