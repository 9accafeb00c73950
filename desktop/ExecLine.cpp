#include "desktop/ExecLine.h"

#include <string_view>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::string ExtractProgramPath(const std::string& command) {
  std::string result;
  bool quoteSeen = false;
  bool inQuotes = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char x = command[i];
    if (x == '"' && !quoteSeen) {
      quoteSeen = true;
      inQuotes = true;
    } else {
      result += x;
    }
    if (i + 1 == command.size()) break;
    const char y = command[i + 1];
    if ((y == '"' && inQuotes) || y == ',' || y == '%') break;
    if (IsBlank(y) && !inQuotes) break;
  }
  while (!result.empty() && IsBlank(result.back())) result.pop_back();
  return result;
}

namespace {

// One argument while it is being read.
struct Argument {
  std::string text;
  bool quoted = false;     // held a quoted part, so it exists even when empty
  bool fileCode = false;   // held %f %F %u or %U
  bool otherText = false;  // held anything besides a file field code
};

}  // namespace

std::optional<std::vector<std::string>> ExpandExecLine(const std::string& exec,
                                                       const std::string& path) {
  constexpr std::string_view kDropped = "ickdDnNvm";
  std::vector<std::string> args;
  bool anyFileCode = false;
  std::optional<Argument> current;

  // Ends the argument being read; false when it breaks a rule.
  auto finish = [&]() -> bool {
    if (!current) return true;
    Argument a = std::move(*current);
    current.reset();
    if (a.fileCode) {
      // The program comes from the entry, never the scanned file itself.
      if (a.otherText || args.empty()) return false;
      args.push_back(path);
      anyFileCode = true;
    } else if (!a.text.empty() || a.quoted) {
      args.push_back(std::move(a.text));
    }
    return true;
  };

  bool inQuotes = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (!inQuotes && IsBlank(c)) {
      if (!finish()) return std::nullopt;
      continue;
    }
    if (!current) current.emplace();
    if (c == '"') {
      inQuotes = !inQuotes;
      current->quoted = true;
    } else if (c == '\\' && inQuotes && i + 1 < exec.size() &&
               std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
      current->text += exec[++i];
      current->otherText = true;
    } else if (c == '%') {
      if (i + 1 == exec.size()) return std::nullopt;
      const char code = exec[++i];
      if (code == '%') {
        current->text += '%';
        current->otherText = true;
      } else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
        // A second file code in one argument would splice the path twice.
        if (current->fileCode) return std::nullopt;
        current->fileCode = true;
      } else if (kDropped.find(code) == std::string_view::npos) {
        return std::nullopt;
      }
    } else {
      current->text += c;
      current->otherText = true;
    }
  }
  if (inQuotes || !finish()) return std::nullopt;

  // "X=1 prog" means a variable assignment to a shell; no shell runs here.
  if (args.empty() || args.front().find('=') != std::string::npos) return std::nullopt;
  if (!anyFileCode) args.push_back(path);
  return args;
}
