// A desktop entry's Exec line: the program path cut out of it, and the
// argument vector that opens one file, with the path always one argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/ExecLine.h"

namespace {

struct PathCase {
  const char* command;
  const char* program;
};

TEST(ExecLineTest, ExtractProgramPath) {
  const PathCase cases[] = {
      {"gedit %U", "gedit"},
      {"/usr/bin/gedit --new-window %U", "/usr/bin/gedit"},
      {"\"/opt/My Ed/ed\" %F", "/opt/My Ed/ed"},
      {"\"/opt/My Ed/ed\" --tab", "/opt/My Ed/ed"},
      {"ed", "ed"},
      {"", ""},
      {"ed\t%f", "ed"},
      {" gedit %U", " gedit"},  // the first character is always taken
      {"  gedit %U", ""},
      {"ed,x %f", "ed"},
      {"\"/opt/a,b/ed\" %f", "/opt/a"},  // ',' stops inside quotes too
      {"ed%f", "ed"},
      {"\"/opt/100% ed\"", "/opt/100"},  // so does '%'
      {"\"/opt/ed %f", "/opt/ed"},       // never closed; blank before the stop dropped
      {"\"/opt/My Ed/ed", "/opt/My Ed/ed"},
      {"\"\" ed", ""},
      {"my\"a b\" c", "mya b"},  // a first quote inside a word opens quotes too
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(ExtractProgramPath(c.command), c.program) << "command: " << c.command;
  }
}

// "@" in an expected argument vector stands for the path.
struct ExpandCase {
  const char* exec;
  std::vector<std::string> argv;
};

TEST(ExecLineTest, ExpandExecLine) {
  const ExpandCase cases[] = {
      {"gedit %U", {"gedit", "@"}},
      {"prog --new %f --x", {"prog", "--new", "@", "--x"}},
      {"prog %F", {"prog", "@"}},
      {"prog %u", {"prog", "@"}},
      {"prog \"%f\"", {"prog", "@"}},
      {"prog %i %c %k %d %D %n %N %v %m %f", {"prog", "@"}},
      {"prog x%cy %f", {"prog", "xy", "@"}},
      {"prog 100%% %f", {"prog", "100%", "@"}},
      {"prog %%f", {"prog", "%f", "@"}},  // no field code: the path is appended
      {"prog", {"prog", "@"}},
      {"prog --flag", {"prog", "--flag", "@"}},
      {"\"/opt/My Ed/ed\" %F", {"/opt/My Ed/ed", "@"}},
      {"prog \"a \\\"b\\\" \\`c\\` \\$d \\\\e\" %f", {"prog", "a \"b\" `c` $d \\e", "@"}},
      {"prog \"a\\xb\" %f", {"prog", "a\\xb", "@"}},
      {"prog \"\" %f", {"prog", "", "@"}},
      {"prog a\"b c\"d %f", {"prog", "ab cd", "@"}},
      {"  prog \t %f  ", {"prog", "@"}},
      {"env X=1 prog %f", {"env", "X=1", "prog", "@"}},
      {"sh -c 'rm' %f", {"sh", "-c", "'rm'", "@"}},
      // Lines that cannot be used.
      {"", {}},
      {"   ", {}},
      {"%i %c", {}},
      {"prog \"unterminated %f", {}},
      {"prog %x", {}},
      {"prog %", {}},
      {"prog --file=%f", {}},
      {"prog \"open %f\"", {}},
      {"sh -c 'rm %f'", {}},
      {"prog %f%u", {}},
      {"%f", {}},
      {"%f prog", {}},
      {"X=1 prog %f", {}},
  };
  // The path goes through unchanged, whatever a shell or the Exec syntax
  // would make of it.
  const std::string paths[] = {"/tmp/memo.txt",
                               "-rf a b/'q' \"d\"; $(touch x) `id` %f \\ 100%%.txt"};
  for (const ExpandCase& c : cases) {
    for (const std::string& path : paths) {
      std::vector<std::string> expected = c.argv;
      for (std::string& a : expected) {
        if (a == "@") a = path;
      }
      const auto argv = ExpandExecLine(c.exec, path);
      if (expected.empty()) {
        EXPECT_FALSE(argv.has_value()) << "exec: " << c.exec;
      } else {
        EXPECT_EQ(argv, expected) << "exec: " << c.exec << "\npath: " << path;
      }
    }
  }
}

}  // namespace
