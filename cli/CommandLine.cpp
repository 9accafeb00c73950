#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/ExitStatus.h"
#include "platform/Utf8.h"

namespace {

// The help is read on an 80-column terminal: CLI11 puts each option's
// description after a 30-column name column and indents what follows a line
// break in it the same way, but breaks no line itself.
constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kNameColumn = 30;

constexpr const char* kFooter =
    "Each PATH is a file or a folder. A folder's files are scanned (with -r, its\n"
    "subfolders' too); a file named on the command line is read whatever the\n"
    "extension filter says. The findings come in the order of the PATHs, and each\n"
    "file is printed as its PATH was given: 'sokuro-scan .' prints ./name.\n"
    "A PATH that cannot be scanned is named on stderr and the others are scanned.\n"
    "The extension lists and the filter mode come from the desktop program's\n"
    "settings ($XDG_CONFIG_HOME/Tarn Mill/SokuroJ.conf, by default under ~/.config),\n"
    "which are only read, never written; while all stored lists are empty, the\n"
    "built-in lists apply.\n"
    "Files whose first bytes identify a binary format that stores no plain text\n"
    "(programs, libraries, object code, bytecode, compressed data and archives,\n"
    "images, audio, video, fonts, compiled message catalogues, PDF, and the data\n"
    "files of system tools such as keyrings, databases and compiled locales) are\n"
    "left out like files the extension filter skips, unless --binary is given or\n"
    "the desktop program's option is off. UTF-8 text, the system's own encoding,\n"
    "needs no converting and is never reported (no option changes that).\n"
    "A finding names Japanese text: a run is reported only when its characters\n"
    "are assigned ones and read as Japanese, not as another language's legacy\n"
    "text (Cyrillic, Greek, Korean, Chinese...) or binary data read in the wrong\n"
    "code page.\n"
    "Findings go to stdout as they are found. While stderr is a terminal, a\n"
    "progress line and a closing summary are shown there (not with --quiet).\n"
    "A file or folder that has not answered a read within the --read-timeout is\n"
    "given up, named on stderr, and the scan goes on with the next entry.\n"
    "Exit status: 0 after a completed scan, with or without findings;\n"
    "3 after a completed scan in which some files or folders could not be read\n"
    "or did not answer, or some PATHs could not be scanned (each is named on\n"
    "stderr); 1 when the results could not be written; 2 for bad arguments, when\n"
    "no PATH could be scanned, or when stdout is closed. With --quiet: 0 when\n"
    "something was found, 1 when nothing was, and 2 or 3 as above when nothing\n"
    "was found and something went wrong.";

constexpr const char* kTryHelp = "Try 'sokuro-scan --help' for more information.";

// `text` with its blanks turned into line breaks where a line would grow
// longer than `width` columns (each character counted as one column).
std::string Wrapped(const std::string& text, std::size_t width) {
  std::string result;
  std::size_t lineLength = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (lineLength > 0 && lineLength + 1 + word.size() > width) {
      result += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      result += ' ';
      ++lineLength;
    }
    result += word;
    lineLength += word.size();
    start = end + 1;
  }
  return result;
}

// An option's description, broken to fit beside the name column.
std::string Described(const std::string& text) { return Wrapped(text, kHelpWidth - kNameColumn); }

// CLI11 messages may span lines and repeat what the user typed; the error is
// reported on one line with control characters shown visibly.
std::string OneLine(std::string message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  for (char& c : message)
    if (c == '\n') c = ' ';
  return utf8::Visible(message);
}

// A usage error as GNU programs give it: what is wrong, then where to read more.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "sokuro-scan: %s\n%s\n", OneLine(message).c_str(), kTryHelp);
  return kExitUsage;
}

// A whole number of files from 1 to ScanOptions::kMaxJobs.
CLI::Validator JobsValidator() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        errno = 0;
        const long jobs = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno == ERANGE || jobs < 1 ||
            jobs > ScanOptions::kMaxJobs)
          return "Value " + text + " is not a whole number from 1 to " +
                 std::to_string(ScanOptions::kMaxJobs);
        return {};
      },
      "in [1 - " + std::to_string(ScanOptions::kMaxJobs) + "]");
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
  CLI::App app{Wrapped("Reports where Japanese text encodings (Shift_JIS, ISO-2022-JP, "
                       "UTF-16LE, EUC-JP) first occur in each file given and in each file "
                       "of each folder given.",
                       kHelpWidth),
               "sokuro-scan"};
  app.get_formatter()->column_width(kNameColumn);
  app.set_help_flag("-h,--help", "Print this help text and exit");
  app.set_version_flag("--version", std::string("sokuro-scan ") + SOKURO_VERSION,
                       "Print the version and exit");
  app.footer(kFooter);
  // Unknown options are collected and named after the parse, before CLI11
  // would complain of a missing PATH instead.
  app.allow_extras();

  app.add_flag("-r,--subfolders", m_options.subfolders, "Scan subfolders too");
  std::string format = "text";
  app.add_option("--format", format,
                 Described("Output format: text (default), or jsonl (one JSON object per "
                           "finding)"))
      ->check(CLI::IsMember({"text", "jsonl"}))
      ->type_name("FORMAT");
  app.add_flag("-l,--files-with-matches", m_options.filesWithMatches,
               Described("Print only the name of each file with findings, once, byte "
                         "for byte"));
  app.add_flag("-0,--null", m_options.nullAfterName,
               Described("End each file name with a NUL byte instead of a newline "
                         "(text format and -l)"));
  app.add_flag("-q,--quiet", m_options.quiet,
               Described("Print nothing; stop at the first finding. The exit status "
                         "tells: 0 found, 1 not found"));
  app.add_option("-j,--jobs", m_options.jobs,
                 Described("Files to read at once (1 to " +
                           std::to_string(ScanOptions::kMaxJobs) + ", default " +
                           std::to_string(ScanOptions::kDefaultJobs) +
                           "); 1 reads one file after another. The findings and their "
                           "order are the same for every N."))
      ->check(JobsValidator())
      ->type_name("N");
  char defaultTimeout[32];
  std::snprintf(defaultTimeout, sizeof defaultTimeout, "%g", ScanOptions::kDefaultReadTimeout);
  app.add_option("--read-timeout", m_options.readTimeout,
                 Described(std::string("Seconds a file or folder may take to answer a read "
                                       "before it is given up and named on stderr (default ") +
                           defaultTimeout + "; 0: wait as long as a read takes)"))
      ->check(SecondsValidator())
      ->type_name("SECONDS");
  app.add_flag("--defaults", m_options.useDefaults,
               Described("Ignore the stored settings: use the built-in extension lists "
                         "and exclusion mode, and leave out files of binary formats"));
  app.add_flag("--binary", m_options.readBinary,
               Described("Read files of binary formats too (programs, libraries, "
                         "images, compressed data, fonts, PDF, ...), which are left out "
                         "by default"));
  app.add_option("PATH", m_options.paths, "Files and folders to scan")
      ->required()
      ->type_name("");

  // Whatever CLI11 did not take is an option it does not know (every word
  // that could be a PATH was taken as one), or the "--" that ends the options.
  // It is named first: "-x" alone is an unknown option, not a missing PATH.
  const auto unknownOption = [&app]() -> std::optional<std::string> {
    for (const std::string& word : app.remaining())
      if (word != "--") return "unknown option '" + word + "'";
    return std::nullopt;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
      return app.exit(e, std::cout, std::cerr);  // --help or --version
    if (const auto unknown = unknownOption()) return UsageError(*unknown);
    if (dynamic_cast<const CLI::RequiredError*>(&e) && m_options.paths.empty())
      return UsageError("no PATH to scan given");
    return UsageError(e.what());
  }
  if (const auto unknown = unknownOption()) return UsageError(*unknown);
  m_options.format = format == "jsonl" ? ScanOptions::Format::kJsonl : ScanOptions::Format::kText;
  if (m_options.filesWithMatches && m_options.format == ScanOptions::Format::kJsonl)
    return UsageError("--files-with-matches cannot be used with --format jsonl");
  return std::nullopt;
}
