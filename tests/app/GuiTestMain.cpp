// Runs the desktop program's tests offscreen, with a QApplication for all of
// them and a private settings folder, so that no test can touch the settings of
// the person running them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdlib>

#include "tests/support/TempTree.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TempTree home;
  setenv("XDG_CONFIG_HOME", home.Path("config").c_str(), 1);
  setenv("HOME", home.Root().c_str(), 1);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
