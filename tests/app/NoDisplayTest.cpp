// Started without any display, the program says so and names the headless scanner.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

TEST(NoDisplayTest, SaysSoAndNamesSokuroScan) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    execl(SOKURO_BIN, "sokuro", nullptr);
    _exit(127);
  }
  close(pipeFds[1]);
  std::string err;
  std::array<char, 512> buffer;
  for (ssize_t n; (n = read(pipeFds[0], buffer.data(), buffer.size())) > 0;) err.append(buffer.data(), n);
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  EXPECT_NE(err.find("sokuro-scan"), std::string::npos) << err;
}

}  // namespace
