#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/AppCommandLine.h"
#include "app/SokuroJApp.h"

namespace {

// Without a display Qt would stop with a message of its own; say what to use.
bool HaveDisplay() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> status = CAppCommandLine::AnswerInfoOptions(argc, argv))
    return *status;
  if (!HaveDisplay()) {
    std::fprintf(stderr,
                 "sokuro: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "To scan a folder without a display, use sokuro-scan: sokuro-scan [-r] FOLDER\n");
    return 2;
  }
  QApplication qapp(argc, argv);
  CSokuroJApp app;
  if (!app.InitInstance(QApplication::arguments().mid(1))) return 1;
  return app.ExitInstance(QApplication::exec());
}
