#pragma once
// The desktop program's answers to --help and --version, given before any
// window or display is needed: a user who types them in a terminal gets the
// text and the prompt back, in the same style as sokuro-scan's.

#include <optional>
#include <string>
#include <vector>

class CAppCommandLine {
 public:
  // When the arguments ask for the help text or the version, prints it to
  // stdout and returns the exit status; otherwise returns nothing and the
  // program starts as usual. Only these two are answered here: a folder, a
  // file and Qt's own options (-platform and the like) are left to the
  // program, so nothing it accepts today is turned away.
  static std::optional<int> AnswerInfoOptions(int argc, char** argv);
  // The program's own arguments, each as the bytes it was given, from the
  // argv that QApplication's constructor has left (it takes out the options
  // it used). A first "--" only ends the options, as for --help above: what
  // follows it is a path even when it begins with '-'.
  static std::vector<std::string> PathArguments(int argc, char** argv);
};
