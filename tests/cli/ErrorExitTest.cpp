// Exit statuses and messages: bad arguments, unusable folders, --help,
// --version, and a destination that cannot take the results.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cli/ScanFixture.h"
#include "tests/cli/ScanProcess.h"

namespace {

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;  // "{root}" stands for the tree's root
  std::string message;            // stderr must hold it, on exactly one line
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ErrorExit : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorExit, OneLineOnStderrNothingOnStdoutStatusTwo) {
  TempTree tree;
  tree.WriteFile("a.txt", kSjisText);
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(WithRoot(a, tree));

  ScanRun run = RunScan(args);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
  EXPECT_EQ(run.err.rfind("sokuro-scan: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(WithRoot(GetParam().message, tree)), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorExit,
    ::testing::Values(
        ErrorCase{"MissingFolder", {"{root}/missing"},
                  "sokuro-scan: cannot scan '{root}/missing/': No such file or directory\n"},
        ErrorCase{"FileInsteadOfFolder", {"-r", "{root}/a.txt"},
                  "sokuro-scan: cannot scan '{root}/a.txt/': Not a directory\n"},
        ErrorCase{"EmptyFolderArgument", {""},
                  "sokuro-scan: cannot scan '': No such file or directory\n"},
        ErrorCase{"UnknownOption", {"--bogus", "{root}"}, "--bogus"},
        ErrorCase{"BadFormatValue", {"--format", "xml", "{root}"}, "xml"},
        ErrorCase{"MissingFormatValue", {"{root}", "--format"}, "--format"},
        ErrorCase{"NoFolder", {"-r"}, "FOLDER"},
        ErrorCase{"NoJobs", {"--jobs", "0", "{root}"}, "--jobs"},
        ErrorCase{"TooManyJobs", {"-j", "65", "{root}"}, "65"},
        ErrorCase{"JobsNotANumber", {"--jobs", "many", "{root}"}, "many"},
        ErrorCase{"NegativeReadTimeout", {"--read-timeout", "-1", "{root}"}, "--read-timeout"},
        ErrorCase{"ReadTimeoutNotANumber", {"--read-timeout", "soon", "{root}"},
                  "--read-timeout: Value soon is not a number of seconds from 0 to 86400"},
        ErrorCase{"ReadTimeoutNotFinite", {"--read-timeout", "nan", "{root}"}, "nan"},
        ErrorCase{"ReadTimeoutTooLong", {"--read-timeout", "100000", "{root}"}, "100000"},
        ErrorCase{"MissingReadTimeout", {"{root}", "--read-timeout"}, "--read-timeout"},
        ErrorCase{"TwoFolders", {"{root}", "{root}/second"}, "{root}/second"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfoExit, HelpGoesToStdout) {
  ScanRun run = RunScan({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  for (const char* text : {"FOLDER", "--subfolders", "--format", "--defaults", "--read-timeout",
                           "built-in extension lists", "Exit status"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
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

}  // namespace
