#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/ExitStatus.h"
#include "platform/Utf8.h"

namespace {

constexpr const char* kFooter =
    "The extension lists and the filter mode come from the desktop program's\n"
    "settings ($XDG_CONFIG_HOME/Tarn Mill/SokuroJ.conf, by default under ~/.config),\n"
    "which are only read, never written; while all stored lists are empty, the\n"
    "built-in lists apply.\n"
    "Files whose first bytes identify a binary format that stores no plain text\n"
    "(programs, libraries, object code, bytecode, compressed data and archives,\n"
    "images, audio, video, fonts, compiled message catalogues, PDF) are left out\n"
    "like files the extension filter skips, unless --binary is given or the\n"
    "desktop program's option is off. UTF-8 text is never reported as Shift_JIS\n"
    "or EUC-JP.\n"
    "Findings go to stdout as they are found. While stderr is a terminal, a\n"
    "progress line and a closing summary are shown there.\n"
    "A file or folder that has not answered a read within the --read-timeout is\n"
    "given up, named on stderr, and the scan goes on with the next entry.\n"
    "Exit status: 0 after a completed scan, with or without findings;\n"
    "3 after a completed scan in which some files or folders could not be read\n"
    "or did not answer (each is named on stderr); 1 when the results could not\n"
    "be written; 2 for bad arguments or a folder that cannot be scanned.";

// CLI11 messages may span lines and repeat what the user typed; the error is
// reported on exactly one line with control characters shown visibly.
std::string OneLine(std::string message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  for (char& c : message)
    if (c == '\n') c = ' ';
  return utf8::Visible(message);
}

// A number of seconds from 0 to ScanOptions::kMaxReadTimeout, fractions
// allowed; "nan", "inf" and trailing text are refused.
CLI::Validator SecondsValidator() {
  char range[48];
  std::snprintf(range, sizeof range, "in [0 - %g]", ScanOptions::kMaxReadTimeout);
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const double seconds = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
            seconds > ScanOptions::kMaxReadTimeout) {
          char limit[32];
          std::snprintf(limit, sizeof limit, "%g", ScanOptions::kMaxReadTimeout);
          return "Value " + text + " is not a number of seconds from 0 to " + limit;
        }
        return {};
      },
      range);
}

}  // namespace

std::optional<int> CCommandLine::Parse(int argc, char** argv) {
  CLI::App app{"Reports where Japanese text encodings (Shift_JIS, ISO-2022-JP, "
               "UTF-16LE, EUC-JP) first occur in each file of FOLDER.",
               "sokuro-scan"};
  app.set_version_flag("--version", std::string("sokuro-scan ") + SOKURO_VERSION,
                       "Print the version and exit");
  app.footer(kFooter);

  app.add_flag("-r,--subfolders", m_options.subfolders, "Scan subfolders too");
  std::string format = "text";
  app.add_option("--format", format,
                 "Output format: text (default), or jsonl (one JSON object per finding)")
      ->check(CLI::IsMember({"text", "jsonl"}))
      ->type_name("FORMAT");
  app.add_option("-j,--jobs", m_options.jobs,
                 "Files to read at once (1 to " + std::to_string(ScanOptions::kMaxJobs) +
                     ", default " + std::to_string(ScanOptions::kDefaultJobs) +
                     "); 1 reads one file after another. The output is the same")
      ->check(CLI::Range(1, ScanOptions::kMaxJobs))
      ->type_name("N");
  char defaultTimeout[32];
  std::snprintf(defaultTimeout, sizeof defaultTimeout, "%g", ScanOptions::kDefaultReadTimeout);
  app.add_option("--read-timeout", m_options.readTimeout,
                 std::string("Seconds a file or folder may take to answer a read before it "
                             "is given up and named on stderr (default ") +
                     defaultTimeout + "; 0: wait as long as a read takes)")
      ->check(SecondsValidator())
      ->type_name("SECONDS");
  app.add_flag("--defaults", m_options.useDefaults,
               "Ignore the stored settings: use the built-in extension lists and "
               "exclusion mode, and leave out files of binary formats");
  app.add_flag("--binary", m_options.readBinary,
               "Read files of binary formats too (programs, libraries, images, "
               "compressed data, fonts, PDF, ...), which are left out by default");
  app.add_option("FOLDER", m_options.folder, "The folder to scan")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
      return app.exit(e, std::cout, std::cerr);  // --help or --version
    std::fprintf(stderr, "sokuro-scan: %s\n", OneLine(e.what()).c_str());
    return kExitUsage;
  }
  m_options.format = format == "jsonl" ? ScanOptions::Format::kJsonl : ScanOptions::Format::kText;
  return std::nullopt;
}
