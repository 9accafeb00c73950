// Runs the desktop program's tests offscreen, with a QApplication for all of
// them and a private settings folder, so that no test can touch the settings of
// the person running them.
#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/TempTree.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A test that needs an unprivileged user runs this binary again as "nobody";
  // exit status 77 says that this is impossible here.
  if (std::getenv("SOKURO_TEST_AS_NOBODY") && geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return 77;
  }
  // The home folder: a temporary one, or one that the process starting this
  // one made and removes (a child that ends the process itself, with no
  // destructors run, would leave its own behind).
  std::optional<TempTree> ownHome;
  std::string home;
  if (const char* given = std::getenv("SOKURO_TEST_HOME")) {
    home = given;
  } else {
    home = ownHome.emplace().Root();
  }
  setenv("XDG_CONFIG_HOME", (home + "config").c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
