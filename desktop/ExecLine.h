#pragma once
// The command line of a desktop entry (its Exec value): the program path cut
// out of it, and the argument vector that starts the program on one file.

#include <optional>
#include <string>
#include <vector>

// The program path at the start of `command`, used to tell whether a usable
// program is registered at all (empty: none). Characters are taken one by one:
// a first double quote is dropped and opens a quoted part, which the next
// double quote closes; the path ends before a ',' or '%' (inside quotes too),
// before a blank (space, tab, line feed) outside quotes, before the closing
// quote, or at the end of the command; blanks at its end are dropped. The
// first character is always taken (only what follows it can stop the path),
// so a command that begins with one blank keeps it (" gedit %U" gives
// " gedit") and one that begins with two gives nothing.
//   gedit %U                        -> gedit
//   /usr/bin/gedit --new-window %U  -> /usr/bin/gedit
//   "/opt/My Ed/ed" %F              -> /opt/My Ed/ed
std::string ExtractProgramPath(const std::string& command);

// Splits `exec` (an Exec value whose string escapes such as \s and \\ the
// entry reader has already decoded) into the argument vector that opens
// `path`, the program first. No shell is involved: the program named in the
// entry is what runs, with these arguments, and a line such as
// `env X=1 prog %f` or `sh -c ...` runs env or sh because the user's own
// desktop configuration says so; the path is never parsed by anything here.
//
// Arguments are separated by blanks (space, tab, line feed) outside double
// quotes. A double quote opens a quoted part, in which \" \` \$ \\ stand for
// the second character (any other backslash is kept) and a blank is text.
// Field codes: %f %F %u %U are replaced by `path`, and must then be the whole
// argument (an argument such as --file=%f or "%f" inside longer quoted text
// is refused, so the path is never spliced into text a program may parse);
// %% gives '%'; %i %c %k and the deprecated %d %D %n %N %v %m are dropped (an
// unquoted argument left empty by that disappears). A line without %f %F %u
// %U gets `path` as its last argument, so the program still gets the file.
//
// nullopt for a line that cannot be used: an unterminated quote, an unknown
// field code or a lone '%' at the end, a file field code that is not a whole
// argument, no program at all, a program that is the file itself (%f first)
// or a name holding '=' (a shell-style variable assignment).
std::optional<std::vector<std::string>> ExpandExecLine(const std::string& exec,
                                                       const std::string& path);
