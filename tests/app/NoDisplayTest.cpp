// Where the desktop program can show its window, decided before Qt starts:
// the platform plugins Qt will try for given arguments and environment, and
// the built program started with a controlled environment. Without a usable
// display it says so, names the headless scanner and ends with status 2 (Qt
// itself would abort); with one, or with a plugin that needs none, it starts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/DisplayCheck.h"
#include "tests/support/TempTree.h"

extern char** environ;

namespace {

using Env = std::map<std::string, std::string>;

struct ChoiceCase {
  const char* name;
  std::vector<std::string> args;
  Env env;
  std::vector<std::string> names;
  std::optional<std::string> xDisplay = std::nullopt;
  std::string pluginPath = "";
};

// Each expectation was checked against Qt 6.4 itself, with
// QT_LOGGING_RULES=qt.qpa.plugin=true showing the list it tries.
TEST(DisplayChoiceTest, TriesThePluginsQtTriesInItsOrder) {
  const ChoiceCase cases[] = {
      {"nothing set", {}, {}, {"xcb"}},
      {"X session", {}, {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {"xcb"}},
      {"Wayland session", {}, {{"XDG_SESSION_TYPE", "wayland"}}, {"wayland", "xcb"}},
      {"session type in capitals", {}, {{"XDG_SESSION_TYPE", "Wayland"}}, {"xcb"}},
      {"WAYLAND_DISPLAY set, even empty", {}, {{"WAYLAND_DISPLAY", ""}}, {"wayland", "xcb"}},
      {"WAYLAND_DISPLAY in an X session", {}, {{"WAYLAND_DISPLAY", "w"}, {"XDG_SESSION_TYPE", "x11"}},
       {"wayland", "xcb"}},
      {"QT_QPA_PLATFORM", {}, {{"QT_QPA_PLATFORM", "Offscreen"}, {"WAYLAND_DISPLAY", "w"}}, {"offscreen"}},
      {"QT_QPA_PLATFORM empty", {}, {{"QT_QPA_PLATFORM", ""}}, {"xcb"}},
      {"QT_QPA_PLATFORM list with options", {}, {{"QT_QPA_PLATFORM", "wayland:a=1:b;;:xcb"}},
       {"wayland", "xcb"}},
      {"-platform beats QT_QPA_PLATFORM", {"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "xcb"}},
       {"offscreen"}},
      {"--platform", {"--platform", "minimal", "dir"}, {}, {"minimal"}},
      {"-platform=NAME is not Qt's", {"-platform=offscreen"}, {}, {"xcb"}},
      {"-- does not end Qt's options", {"--", "-platform", "offscreen"}, {}, {"offscreen"}},
      {"the last -platform", {"-platform", "vnc", "-platform", "minimal"}, {}, {"minimal"}},
      {"-platform without a value", {"-platform"}, {{"QT_QPA_PLATFORM", "vnc"}}, {"vnc"}},
      {"-platform empty", {"-platform", ""}, {}, {}},
      {"an option's value is not an option", {"-qwindowtitle", "-platform", "offscreen"}, {}, {"xcb"}},
      {"-display", {"dir", "-display", ":5"}, {}, {"xcb"}, ":5"},
      {"plugin path option beats the variable", {"-platformpluginpath", "/b"},
       {{"QT_QPA_PLATFORM_PLUGIN_PATH", "/a"}}, {"xcb"}, std::nullopt, "/b"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv{"sokuro"};
    for (const std::string& argument : c.args) argv.push_back(argument.c_str());
    const CDisplayCheck::Choice choice =
        CDisplayCheck::Choose(static_cast<int>(argv.size()), argv.data(), [&](const char* name) -> const char* {
          const auto it = c.env.find(name);
          return it == c.env.end() ? nullptr : it->second.c_str();
        });
    EXPECT_EQ(choice.names, c.names);
    EXPECT_EQ(choice.xDisplay, c.xDisplay);
    EXPECT_EQ(choice.pluginPath, c.pluginPath);
  }
}

constexpr auto kTimeout = std::chrono::seconds(60);
// Printed by Qt (with qt.qpa.plugin logging on) once the platform is up.
constexpr const char* kStarted = "Successfully loaded Qt platform plugin";

// What decides the display, taken out of the child's environment before a
// case adds its own.
constexpr std::array kDisplayVariables = {"DISPLAY",         "WAYLAND_DISPLAY",
                                          "WAYLAND_SOCKET",  "XDG_SESSION_TYPE",
                                          "QT_QPA_PLATFORM", "QT_QPA_PLATFORM_PLUGIN_PATH",
                                          "XDG_RUNTIME_DIR", "QT_LOGGING_RULES"};

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// An X display number with no server: neither its socket nor its lock file.
std::string FreeXDisplay() {
  for (int n = 99;; ++n) {
    const std::string number = std::to_string(n);
    struct stat info {};
    if (stat(("/tmp/.X11-unix/X" + number).c_str(), &info) != 0 &&
        stat(("/tmp/.X" + number + "-lock").c_str(), &info) != 0)
      return ":" + number;
  }
}

// An X server of its own, in Xvfb's default configuration (it resets when its
// last client leaves, as under xvfb-run), given its display number by Xvfb.
class CXvfb {
 public:
  CXvfb() {
    const std::optional<std::string> program = FindProgram("Xvfb");
    if (!program) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    m_pid = fork();
    if (m_pid == 0) {
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
      close(fds[0]);
      execl(program->c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
            "640x480x24", nullptr);
      _exit(127);
    }
    close(devNull);
    close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    std::array<char, 16> buffer;
    while (m_pid > 0 && number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd wait{fds[0], POLLIN, 0};
      if (poll(&wait, 1, 1000) <= 0) continue;
      const ssize_t n = read(fds[0], buffer.data(), buffer.size());
      if (n <= 0) break;
      number.append(buffer.data(), static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos) m_display = ":" + number.substr(0, number.find('\n'));
  }
  ~CXvfb() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  CXvfb(const CXvfb&) = delete;
  CXvfb& operator=(const CXvfb&) = delete;
  const std::optional<std::string>& Display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::optional<std::string> m_display;
};

struct ProgramCase {
  const char* name;
  std::vector<std::string> args;  // "@DIR": an empty folder to scan
  Env env;                        // "@NO_X": an X display with no server; "@XVFB": a running one
  bool starts;                    // otherwise: refused with status 2
  std::vector<std::string> saying = {};  // in the message, besides "no display found" and sokuro-scan
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

struct Outcome {
  int status = 0;  // as waitpid gives it
  std::string output;
  bool sawStart = false;
  bool timedOut = false;
};

// Runs the built program with `args` and the test's environment, less the
// display variables, plus `env` and an empty XDG_RUNTIME_DIR of its own. It
// reads the program's output until the program ends or, when `untilStarted`,
// until Qt says its platform is up, then ends the program with SIGTERM.
Outcome RunProgram(const std::vector<std::string>& args, const Env& env, const std::string& runtimeDir,
                   bool untilStarted) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    bool drop = env.count(name) > 0;
    for (const char* display : kDisplayVariables) drop = drop || name == display;
    if (drop) continue;
    // A program built with AddressSanitizer meets libxkbcommon-x11's strndup
    // of atom names when it starts on X; the suppressions the real-window
    // tests use for it apply here too.
    if (name == "ASAN_OPTIONS")
      variables.push_back(variable + ":suppressions=" SOKURO_X11_ASAN_SUPPRESSIONS);
    else
      variables.push_back(variable);
  }
  variables.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
  variables.push_back("QT_LOGGING_RULES=qt.qpa.plugin=true");
  variables.push_back("QT_FORCE_STDERR_LOGGING=1");
  for (const auto& [name, value] : env) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments{"sokuro"};
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  Outcome outcome;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return outcome;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    execve(SOKURO_BIN, argv.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  std::array<char, 4096> buffer;
  for (;;) {
    if (untilStarted && outcome.output.find(kStarted) != std::string::npos) {
      outcome.sawStart = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      outcome.timedOut = true;
      break;
    }
    pollfd wait{fds[0], POLLIN, 0};
    if (poll(&wait, 1, 1000) <= 0) continue;
    const ssize_t n = read(fds[0], buffer.data(), buffer.size());
    if (n <= 0) break;  // the program has ended
    outcome.output.append(buffer.data(), static_cast<size_t>(n));
  }
  if (outcome.sawStart) kill(pid, SIGTERM);
  if (outcome.timedOut) kill(pid, SIGKILL);
  close(fds[0]);
  waitpid(pid, &outcome.status, 0);
  return outcome;
}

class ProgramStartTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramStartTest, StartsOrSaysThereIsNoDisplay) {
  const ProgramCase& c = GetParam();
  TempTree tree;
  const std::string runtimeDir = tree.MakeDir("runtime");
  chmod(runtimeDir.c_str(), 0700);
  const std::string folder = tree.MakeDir("folder");
  std::optional<CXvfb> xvfb;
  Env env;
  for (auto [name, value] : c.env) {
    if (value == "@NO_X") value = FreeXDisplay();
    if (value == "@XVFB") {
      if (!xvfb) xvfb.emplace();
      if (!xvfb->Display()) GTEST_SKIP() << "no Xvfb to run an X server with";
      value = *xvfb->Display();
    }
    env[name] = value;
  }
  std::vector<std::string> args = c.args;
  for (std::string& argument : args) {
    if (argument == "@DIR") argument = folder;
    if (argument == "@XVFB") {
      if (!xvfb) xvfb.emplace();
      if (!xvfb->Display()) GTEST_SKIP() << "no Xvfb to run an X server with";
      argument = *xvfb->Display();
    }
  }

  const Outcome outcome = RunProgram(args, env, runtimeDir, c.starts);
  ASSERT_FALSE(outcome.timedOut) << "neither ended nor started in time:\n" << outcome.output;
  if (c.starts) {
    EXPECT_TRUE(outcome.sawStart) << outcome.output;
    // Ended by the test's SIGTERM: not by an abort, not with a status of its own.
    EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGTERM)
        << "status " << outcome.status << "\n" << outcome.output;
    EXPECT_EQ(outcome.output.find("no display found"), std::string::npos) << outcome.output;
  } else {
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "status " << outcome.status << "\n" << outcome.output;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 2) << outcome.output;
    EXPECT_NE(outcome.output.find("sokuro: no display found: "), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("use sokuro-scan"), std::string::npos) << outcome.output;
    for (const std::string& text : c.saying)
      EXPECT_NE(outcome.output.find(text), std::string::npos) << text << " in:\n" << outcome.output;
    // Qt was never started.
    EXPECT_EQ(outcome.output.find("qt.qpa"), std::string::npos) << outcome.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStartTest,
    ::testing::Values(
        ProgramCase{"NothingSet", {}, {}, false, {"DISPLAY is not set"}},
        ProgramCase{"XDisplayWithNoServer", {"@DIR"}, {{"DISPLAY", "@NO_X"}}, false, {"cannot be opened"}},
        ProgramCase{"WaylandDisplayWithNoSocket", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false,
                    {"wayland", "DISPLAY is not set"}},
        ProgramCase{"WaylandSessionAndNoXServer", {}, {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", "@NO_X"}},
                    false, {"wayland", "cannot be opened"}},
        ProgramCase{"QtQpaPlatformWaylandWithNoSocket", {}, {{"QT_QPA_PLATFORM", "wayland"}}, false, {"wayland"}},
        ProgramCase{"UnknownPlatformOption", {"-platform", "nosuch", "@DIR"}, {}, false,
                    {"\"nosuch\" is not installed"}},
        ProgramCase{"EmptyPlatformOption", {"-platform", ""}, {{"QT_QPA_PLATFORM", "offscreen"}}, false,
                    {"no Qt platform plugin is named"}},
        ProgramCase{"PlatformOptionOffscreen", {"-platform", "offscreen", "@DIR"}, {}, true},
        ProgramCase{"PlatformOptionBeatsEnvironment", {"--platform", "offscreen", "@DIR"},
                    {{"QT_QPA_PLATFORM", "nosuch"}, {"DISPLAY", "@NO_X"}}, true},
        ProgramCase{"QtQpaPlatformOffscreen", {"@DIR"}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        ProgramCase{"QtQpaPlatformListTriedInOrder", {"@DIR"},
                    {{"QT_QPA_PLATFORM", "nosuch;offscreen"}, {"DISPLAY", "@NO_X"}}, true},
        ProgramCase{"XServer", {"@DIR"}, {{"DISPLAY", "@XVFB"}}, true},
        ProgramCase{"DisplayOptionBeatsVariable", {"-display", "@XVFB", "@DIR"}, {{"DISPLAY", "@NO_X"}}, true},
        ProgramCase{"QtQpaPlatformWaylandBesideXServer", {}, {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", "@XVFB"}},
                    false, {"wayland"}}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

}  // namespace
