// Delete-and-exit with the real end of the process: this test binary runs
// again as a child process whose test starts the program on a settings file,
// answers both questions and lets the command end the process itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frames/MainFrame.h"
#include "res/Resource.h"
#include "tests/app/AppFixture.h"

namespace {

constexpr const char* kChildVariable = "SOKURO_TEST_DELETE_EXIT_SETTINGS";

TEST(DeleteAndExitProcessTest, TheProcessEndsAndNothingIsWrittenAfterTheDeletion) {
  TempTree tree;
  tree.MakeDir("home");
  tree.MakeDir("tmp");
  tree.MakeDir("runtime");
  chmod(tree.Path("runtime").c_str(), 0700);
  const std::string path = tree.Path("settings.conf");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv(kChildVariable, path.c_str(), 1);
    // The child ends without destructors: its home is this test's to remove,
    // and whatever else it leaves in its temporary folder shows below.
    setenv("SOKURO_TEST_HOME", tree.Path("home/").c_str(), 1);
    setenv("TMPDIR", tree.Path("tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", tree.Path("runtime").c_str(), 1);  // Qt's, else made in TMPDIR
    execl("/proc/self/exe", "frames_tests", "--gtest_filter=DeleteAndExitChild.*", nullptr);
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The child did get as far as the command.
  ASSERT_TRUE(std::ifstream(path + ".started").good());
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  // The child wrote its lists and a placement before the command; afterwards
  // nothing of the program's own sections is left, and the open child window
  // wrote no column width when the process ended.
  EXPECT_EQ(content.str().find("[Settings]"), std::string::npos) << content.str();
  EXPECT_EQ(content.str().find("CView"), std::string::npos) << content.str();
  EXPECT_EQ(content.str().find("SpW"), std::string::npos) << content.str();
  for (const auto& left : std::filesystem::directory_iterator(tree.Path("tmp")))
    ADD_FAILURE() << "the child left " << left.path();
}

// The child's part; skipped when the test binary runs on its own.
TEST(DeleteAndExitChild, EndsTheProcess) {
  const char* path = std::getenv(kChildVariable);
  if (!path) GTEST_SKIP() << "runs only as the child process of DeleteAndExitProcessTest";
  CSokuroJApp app(std::make_unique<CSettings>(std::string(path)));
  ASSERT_TRUE(app.InitInstance({}));
  app.Settings().WriteInt(CSettings::kCView, CSettings::kCVw, 640);
  app.Settings().Sync();
  std::ofstream(std::string(path) + ".started") << "yes\n";
  AppFixture::AnswerBoxesInTurn({QMessageBox::No, QMessageBox::Yes});
  app.MainFrame()->Execute(res::kIdDeleteRegistryExit);
  ADD_FAILURE() << "the process went on after delete-and-exit";
}

}  // namespace
