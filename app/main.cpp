#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>

#include "app/AppCommandLine.h"
#include "app/DisplayCheck.h"
#include "app/SokuroJApp.h"

int main(int argc, char** argv) {
  if (const std::optional<int> status = CAppCommandLine::AnswerInfoOptions(argc, argv))
    return *status;
  // When none of the platform plugins Qt would try can reach a display, Qt
  // would print a message of its own and abort; say what to use instead.
  CDisplayCheck display(argc, argv);
  if (const std::optional<std::string>& why = display.WhyNoDisplay()) {
    std::fprintf(stderr,
                 "sokuro: no display found: %s.\n"
                 "To scan a folder without a display, use sokuro-scan: sokuro-scan [-r] FOLDER\n",
                 why->c_str());
    return 2;
  }
  QApplication qapp(argc, argv);
  display.Release();  // Qt has its own connection now
  CSokuroJApp app;
  // Qt has taken its own options (-platform and the like) out of argv; what
  // is left is read as bytes, since QApplication::arguments() decodes them as
  // text and loses the bytes of a name that is not UTF-8.
  if (!app.InitInstance(CAppCommandLine::PathArguments(argc, argv))) return 1;
  return app.ExitInstance(QApplication::exec());
}
