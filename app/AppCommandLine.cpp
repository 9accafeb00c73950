/*
 * Reads the raw argument vector in two independent passes that share no state: one answers a
 * request for information, the other collects the path arguments. A plain scan decides first
 * whether CLI11 runs at all, so an ordinary command line is never parsed, and so never rejected,
 * by it.
 */
#include "app/AppCommandLine.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr const char* kFooter =
    "With a folder, the program opens a window that scans it. With a document file\n"
    "saved by Sokuro (Ctrl+S), which holds only a mark of its kind, no folder and\n"
    "no findings, it opens a new window that, like any new window, scans the\n"
    "folder selected in the window closed last (else the home folder). With\n"
    "nothing, it opens such a window too, in which another folder can be chosen.\n"
    "The user interface is in Japanese.\n"
    "UTF-8 text, the system's usual encoding, needs no converting and is not\n"
    "reported. A finding names Japanese text: other languages' legacy text and\n"
    "binary data that fit the same bytes are not reported. Files of binary\n"
    "formats (programs, images, archives, PDF, ...) are left out unless\n"
    "バイナリ形式のファイルを読まない is unticked in the options.\n"
    "The settings are kept in $XDG_CONFIG_HOME/Tarn Mill/SokuroJ.conf (by\n"
    "default under ~/.config). To scan without a display, use sokuro-scan.\n"
    "Exit status: 0 when the program ends normally; 1 when the file given could\n"
    "not be opened; 2 when no display is found.";

// Compares whole arguments, and whichever comes first decides: "dir --help" gives true, "--
// --help" gives false.
bool AsksForInfo(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") return false;  // what follows is a path
    if (argument == "-h" || argument == "--help" || argument == "--version") return true;
  }
  return false;
}

}  // namespace

std::optional<int> CAppCommandLine::AnswerInfoOptions(int argc, char** argv) {
  if (!AsksForInfo(argc, argv)) return std::nullopt;
  CLI::App app{"Shows where Japanese text encodings (Shift_JIS, ISO-2022-JP, UTF-16LE,\n"
               "EUC-JP) first occur in each file of a folder, in a window.",
               "sokuro"};
  app.set_version_flag("--version", std::string("sokuro ") + SOKURO_VERSION,
                       "Print the version and exit");
  app.footer(kFooter);
  std::string path;
  // The parsed value is not read afterwards; declaring the option puts PATH and its description
  // into the help text.
  app.add_option("PATH", path, "A folder to scan, or a Sokuro document to open");
  // Qt's own options and whatever else stands beside --help are passed over.
  app.allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports help and version requests as exceptions too. For those, exit() prints the text
    // to stdout and returns 0; for a real parse error it writes to stderr and returns a nonzero
    // code.
    return app.exit(e, std::cout, std::cerr);
  }
  return std::nullopt;
}

std::vector<std::string> CAppCommandLine::PathArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Only the first marker is dropped: "-- -- -x" yields "--" and "-x".
    if (argument == "--" && !optionsEnded) {
      optionsEnded = true;
      continue;
    }
    arguments.emplace_back(argument);
  }
  return arguments;
}
