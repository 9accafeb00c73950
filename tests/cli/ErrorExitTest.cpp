// Exit statuses and messages: bad arguments, paths that cannot be scanned,
// --help, --version, and a destination that cannot take the results.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"

namespace {

constexpr const char* kTryHelp = "Try 'sokuro-scan --help' for more information.\n";

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;  // "{root}" stands for the tree's root
  std::string message;            // the first line on stderr must hold it
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> ArgsIn(const TempTree& tree, const std::vector<std::string>& args) {
  std::vector<std::string> result;
  for (const std::string& a : args) result.push_back(WithRoot(a, tree));
  return result;
}

// A usage error, as GNU programs give one: what is wrong on one line, then a
// line pointing to --help.
class UsageErrorExit : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(UsageErrorExit, TwoLinesOnStderrNothingOnStdoutStatusTwo) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjisText);
  ScanRun run = RunScan(ArgsIn(tree, GetParam().args));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  ASSERT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  const std::string first = run.err.substr(0, run.err.find('\n') + 1);
  EXPECT_EQ(first.rfind("sokuro-scan: ", 0), 0u) << run.err;
  EXPECT_NE(first.find(WithRoot(GetParam().message, tree)), std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(first.size()), kTryHelp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorExit,
    ::testing::Values(
        ErrorCase{"UnknownOption", {"--bogus", "{root}"}, "unknown option '--bogus'"},
        // Named as unknown, although no PATH follows it either.
        ErrorCase{"UnknownOptionAlone", {"-x"}, "sokuro-scan: unknown option '-x'\n"},
        ErrorCase{"UnknownShortOptionAmongFlags", {"-rx", "{root}"}, "unknown option '-x'"},
        ErrorCase{"BadFormatValue", {"--format", "xml", "{root}"}, "xml"},
        ErrorCase{"MissingFormatValue", {"{root}", "--format"}, "--format"},
        ErrorCase{"NoPath", {"-r"}, "sokuro-scan: no PATH to scan given\n"},
        ErrorCase{"NoJobs", {"--jobs", "0", "{root}"}, "--jobs"},
        ErrorCase{"TooManyJobs", {"-j", "65", "{root}"}, "65"},
        ErrorCase{"JobsNotANumber", {"-j", "abc", "{root}"},
                  "sokuro-scan: --jobs: Value abc is not a whole number from 1 to 64\n"},
        ErrorCase{"JobsWithTrailingText", {"--jobs", "4x", "{root}"}, "4x is not a whole number"},
        ErrorCase{"NegativeReadTimeout", {"--read-timeout", "-1", "{root}"}, "--read-timeout"},
        ErrorCase{"ReadTimeoutNotANumber", {"--read-timeout", "soon", "{root}"},
                  "--read-timeout: Value soon is not a number of seconds from 0 to 86400"},
        ErrorCase{"ReadTimeoutNotFinite", {"--read-timeout", "nan", "{root}"}, "nan"},
        ErrorCase{"ReadTimeoutTooLong", {"--read-timeout", "100000", "{root}"}, "100000"},
        ErrorCase{"MissingReadTimeout", {"{root}", "--read-timeout"}, "--read-timeout"},
        ErrorCase{"FilesWithMatchesInJsonl", {"-l", "--format", "jsonl", "{root}"},
                  "--files-with-matches cannot be used with --format jsonl"}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that cannot be scanned is named as it was typed, on one line; when
// no path given can be scanned, the status is 2.
class PathErrorExit : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PathErrorExit, OneLineOnStderrNothingOnStdoutStatusTwo) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjisText);
  tree.MakeFifo("fifo");
  ScanRun run = RunScan(ArgsIn(tree, GetParam().args));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, WithRoot(GetParam().message, tree));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathErrorExit,
    ::testing::Values(
        ErrorCase{"MissingFolder", {"{root}/missing"},
                  "sokuro-scan: cannot scan '{root}/missing': No such file or directory\n"},
        // Not '/etc/passwd/' for /etc/passwd: the argument as typed.
        ErrorCase{"FileWithASlash", {"-r", "{root}/a.txt/"},
                  "sokuro-scan: cannot scan '{root}/a.txt/': Not a directory\n"},
        ErrorCase{"Fifo", {"{root}/fifo"},
                  "sokuro-scan: cannot scan '{root}/fifo': not a regular file or folder\n"},
        ErrorCase{"EmptyPath", {""}, "sokuro-scan: cannot scan '': No such file or directory\n"},
        ErrorCase{"NoneOfTwo", {"{root}/one", "{root}/two"},
                  "sokuro-scan: cannot scan '{root}/one': No such file or directory\n"
                  "sokuro-scan: cannot scan '{root}/two': No such file or directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfoExit, HelpGoesToStdout) {
  ScanRun run = RunScan({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  for (const char* text : {"PATH...", "--subfolders", "--format", "--files-with-matches",
                           "--null", "--quiet", "--defaults", "--read-timeout",
                           "built-in lists apply", "Exit status"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

// CLI11 breaks no line of an option's description: the help does it, so that
// every sentence shows whole on an 80-column terminal.
TEST(InfoExit, HelpFitsEightyColumnsWithEverySentenceWhole) {
  ScanRun run = RunScan({"--help"});
  std::istringstream lines(run.out);
  std::string joined;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    const std::size_t text = line.find_first_not_of(' ');
    if (text != std::string::npos) joined += line.substr(text) + ' ';
  }
  EXPECT_NE(joined.find("1 reads one file after another. The findings and their order are the "
                        "same for every N."),
            std::string::npos)
      << run.out;
}

TEST(InfoExit, VersionGoesToStdout) {
  ScanRun run = RunScan({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "sokuro-scan " SOKURO_VERSION "\n");
  EXPECT_EQ(run.err, "");
}

TEST(WriteError, FullDeviceGivesStatusOneAndOneLine) {
  TempTree tree;
  BuildGoldenTree(tree);
  ScanRunOptions options;
  options.stdoutPath = "/dev/full";
  ScanRun run = RunScan({"-r", tree.Root()}, options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "sokuro-scan: cannot write the results: No space left on device\n");
}

// As grep: findings for a closed stdout are a write error with status 2. The
// descriptor the scan's files and reader threads would otherwise take over
// (the error then was "Invalid argument", or findings went into the wrong
// file) stays reserved, whatever the read-ahead opens.
TEST(WriteError, ClosedStdoutGivesStatusTwoAndBadDescriptor) {
  TempTree tree;
  BuildGoldenTree(tree);
  for (int i = 0; i < 200; ++i) tree.WriteFile("many/f" + std::to_string(i) + ".txt", "ASCII");
  ScanRunOptions options;
  options.closeStdout = true;
  for (const char* jobs : {"1", "16"}) {
    ScanRun run = RunScan({"-r", "--jobs", jobs, tree.Root()}, options);
    EXPECT_EQ(run.exitCode, 2) << "--jobs " << jobs;
    EXPECT_EQ(run.err, "sokuro-scan: cannot write the results: Bad file descriptor\n")
        << "--jobs " << jobs;
  }
  // Nothing to write, nothing wrong; and --quiet writes nothing.
  ScanRun none = RunScan({tree.Path("many")}, options);
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.err, "");
  ScanRun quiet = RunScan({"-q", "-r", tree.Root()}, options);
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  ScanRun help = RunScan({"--help"}, options);
  EXPECT_EQ(help.exitCode, 2);
  EXPECT_EQ(help.err, "sokuro-scan: cannot write to standard output: Bad file descriptor\n");
}

}  // namespace
