#pragma once
// The text forms of keys and values in the settings file, an INI file in the
// layout Qt's QSettings reads and writes, so that files written by earlier
// builds and by this one are read the same by both.
//
// Values are bytes: a path in a legacy encoding (Shift_JIS, Latin-1) is written
// as its own bytes and reads back unchanged. Only control characters, quotes
// and backslashes are escaped; a value that holds ',', ';' or '=' or begins or
// ends with a space is quoted, and one that begins with '@' gets a second '@'.
//
// Nothing here recurses or allocates more than a small multiple of its input,
// whatever the input: the file may have been written by anybody.

#include <string>
#include <string_view>

namespace ini {

// A value as this program reads it.
struct Value {
  enum Kind {
    kText,   // a plain string: `text` holds its bytes
    kList,   // a comma-separated list (another program's value)
    kOther,  // a typed value: "@ByteArray(...)", "@Variant(...)", "@Rect(...)", "@Invalid()"...
  };
  Kind kind = kText;
  std::string text;
};

// The meaning of the text after '=' on a line. Escapes such as "\x41" and
// "\101" give the UTF-16 code unit they name, in UTF-8; every other byte is
// taken as it stands.
Value ReadValue(std::string_view raw);

// The text to write after '=' so that ReadValue gives `bytes` back as kText.
std::string WriteValue(std::string_view bytes);

// The meaning of a key or section name as written: "%XX" and "%UXXXX" name a
// code point (in UTF-8), '\' stands for '/', every other byte is taken as it
// stands. Surrounding blanks are not part of it.
std::string ReadKey(std::string_view raw);

// The written form of a key or section name: letters, digits, '_', '-' and '.'
// as they are, other characters as "%XX" or "%UXXXX", and bytes that are not
// UTF-8 as they are. ReadKey gives `bytes` back. ('/' is "%2F", not the '\'
// of QSettings, which escapes the next byte: "a\=1" has no '='.)
std::string WriteKey(std::string_view bytes);

// How the text of a line ends, as the line reader sees it: within a quoted
// part, just after a backslash, or with a backslash and a line break. The
// writer closes what is open, so that the next line stays a line of its own.
struct LineEnd {
  bool inQuotes = false;
  bool afterBackslash = false;
  char escapedBreak = 0;  // '\r' or '\n' when the text ends with a backslash and that break
};
LineEnd EndOfLine(std::string_view text);

}  // namespace ini
