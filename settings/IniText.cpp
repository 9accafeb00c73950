/*
 * Translates the escaped text of INI keys and values to plain bytes and back. ReadKey and WriteKey
 * convert names with percent escapes, which CIniDocument uses while parsing and serializing;
 * ReadValue and WriteValue do the same for values with quotes and backslash escapes. Both readers
 * pass numeric escapes through a UnitSink, because such an escape names a UTF-16 unit and two of
 * them may form one character. EndOfLine tells the serializer in what state a raw value leaves the
 * line. Nothing is kept between calls.
 */
#include "settings/IniText.h"


#include "platform/Utf8.h"

namespace ini {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Collects UTF-16 code units named by escapes into UTF-8: a high surrogate
// followed by a low one makes one code point, a lone one becomes U+FFFD.
class UnitSink {
 public:
  // The readers also append to `out` directly, so they must call Flush() first, or a held
  // surrogate would land after later text.
  explicit UnitSink(std::string& out) : m_out(out) {}

  void Unit(char16_t unit) {
    if (m_high != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
      // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      utf8::Append(m_out, 0x10000 + ((char32_t(m_high) - 0xD800) << 10) + (unit - 0xDC00));
      m_high = 0;
      return;
    }
    Flush();
    if (unit >= 0xD800 && unit <= 0xDBFF)
      m_high = unit;
    else
      utf8::Append(m_out, unit >= 0xDC00 && unit <= 0xDFFF ? U'\uFFFD' : char32_t(unit));
  }
  // Before a byte that is not an escape.
  void Flush() {
    if (m_high != 0) utf8::Append(m_out, U'\uFFFD');
    m_high = 0;
  }

 private:
  std::string& m_out;
  // Zero means that none is held; a high surrogate is never zero.
  char16_t m_high = 0;
};

// Drops trailing blanks after position `limit`, as an unquoted value has none.
void ChopTrailingBlanks(std::string& s, std::size_t limit) {
  while (s.size() > limit && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The typed forms of QSettings' INI files. Their contents are never parsed.
bool IsTypedForm(std::string_view s) {
  if (s.empty() || s.back() != ')') return false;
  for (std::string_view prefix :
       {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
    if (StartsWith(s, prefix)) return true;
  return s == "@Invalid()";
}

// Two digits give "%20" for a space, four give "%U3042" for U+3042; ReadKey tells the two widths
// apart by the 'U'.
void AppendPercent(std::string& out, char32_t unit, int digits) {
  out += '%';
  if (digits == 4) out += 'U';
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

}  // namespace

Value ReadValue(std::string_view s) {
  // The reading of QSettings' INI values, on bytes: quoted parts, backslash
  // escapes, commas that make a list, and blanks around unquoted text dropped.
  Value value;
  std::string current;
  bool isList = false;  // a list is only told apart, never kept
  bool inQuotes = false;
  bool quoted = false;
  bool chopAtEnd = true;  // a value cut off inside an escape keeps its blanks
  // Blanks before this position in `current` came from an escape or an earlier part and survive
  // the chopping; only plain ones after it are dropped.
  std::size_t chopLimit = 0;
  std::size_t i = 0;
  UnitSink units(current);

  auto skipBlanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    chopLimit = current.size();
  };
  skipBlanks();
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\') {
      ++i;
      if (i >= s.size()) {
        chopAtEnd = false;
        break;
      }
      const char e = s[i++];
      // The two strings run in parallel: the character at position k of kFrom stands for the one
      // at k of kTo.
      static constexpr std::string_view kFrom = "abfnrtv\"?'\\";
      static constexpr std::string_view kTo = "\a\b\f\n\r\t\v\"?'\\";
      if (const std::size_t k = kFrom.find(e); k != std::string_view::npos) {
        units.Flush();
        current += kTo[k];
      } else if (e == 'x' || (e >= '0' && e <= '7')) {
        const bool hex = e == 'x';
        if (hex && i >= s.size()) {
          chopAtEnd = false;
          break;
        }
        if (hex && HexValue(s[i]) < 0) {
          chopLimit = current.size();
          continue;  // "\x" without digits names nothing
        }
        // An octal escape has already spent its first digit in `e`; for hex, `e` was only the 'x'.
        char16_t unit = hex ? 0 : char16_t(e - '0');
        while (i < s.size() && (hex ? HexValue(s[i]) >= 0 : (s[i] >= '0' && s[i] <= '7'))) {
          // There is no limit on the digits, and the cast keeps the low 16 bits: "\x12345" becomes
          // 0x2345.
          unit = char16_t(unit * (hex ? 16 : 8) + (hex ? HexValue(s[i]) : s[i] - '0'));
          ++i;
        }
        units.Unit(unit);
        if (i >= s.size()) {
          chopAtEnd = false;
          break;
        }
      } else if ((e == '\n' || e == '\r') && i < s.size() && (s[i] == '\n' || s[i] == '\r') &&
                 s[i] != e) {
        ++i;  // a continued line: the break is not part of the value
      }
      // An escaped blank is meant to stay: in "a\t " the limit becomes 2, so the final space goes
      // and the tab remains. An unknown escape such as "\z" adds nothing.
      chopLimit = current.size();
    } else if (c == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) skipBlanks();
    } else if (c == ',' && !inQuotes) {
      units.Flush();
      if (!quoted) ChopTrailingBlanks(current, chopLimit);
      isList = true;
      // Earlier elements are dropped, since a list is reported by its kind alone.
      current.clear();
      quoted = false;
      ++i;
      skipBlanks();
    } else {
      units.Flush();
      // The first byte is taken unchecked because it may be a comma inside quotes; this also
      // ensures that the loop advances.
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != '\\' && s[j] != '"' && s[j] != ',') ++j;
      current.append(s, i, j - i);
      i = j;
    }
  }
  units.Flush();
  if (chopAtEnd && !quoted) ChopTrailingBlanks(current, chopLimit);

  if (isList) {
    value.kind = Value::kList;
  } else if (StartsWith(current, "@String(") && current.back() == ')') {
    // The prefix is 8 bytes and the parenthesis one: "@String(ab)" has 11, leaving 2 from position
    // 8.
    value.text = current.substr(8, current.size() - 9);
  } else if (IsTypedForm(current)) {
    value.kind = Value::kOther;
  } else {
    value.text = StartsWith(current, "@@") ? current.substr(1) : std::move(current);
  }
  return value;
}

std::string WriteValue(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  bool needsQuotes = false;
  bool escapeNextIfHexDigit = false;  // "\x1" then "f" would read as "\x1f"
  auto hexEscape = [&out](unsigned char c) {
    out += "\\x";
    if (c >= 16) out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 0xF];
  };
  // Appended, not "@" + ...: gcc 12 warns falsely (-Wrestrict) on that at -O3.
  std::string doubled;
  // A leading '@' is doubled so that text like "@Size(1 2)" is not taken for a typed form;
  // ReadValue removes the extra one.
  if (!bytes.empty() && bytes[0] == '@') doubled.append("@").append(bytes);
  for (const char ch : doubled.empty() ? bytes : std::string_view(doubled)) {
    const auto c = static_cast<unsigned char>(ch);
    // Outside quotes a ',' would turn the value into a list and a ';' would end the line.
    if (c == ';' || c == ',' || c == '=') needsQuotes = true;
    if (escapeNextIfHexDigit && HexValue(ch) >= 0) {
      hexEscape(c);
      // The flag stays set, since this escape also ends in a hex digit: byte 1 followed by "ff" is
      // written "\x1\x66\x66".
      continue;
    }
    escapeNextIfHexDigit = false;
    switch (c) {
      case '\0': out += "\\0"; escapeNextIfHexDigit = true; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '"':
      case '\\':
        out += '\\';
        out += ch;
        break;
      default:
        if (c <= 0x1F) {
          hexEscape(c);
          escapeNextIfHexDigit = true;
        } else {
          out += ch;  // bytes of any encoding, as they are
        }
    }
  }
  // ReadValue strips unquoted outer blanks. Tabs need no check here, being escaped already.
  if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' ')))
    out = '"' + out + '"';
  return out;
}

std::string ReadKey(std::string_view raw) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!raw.empty() && blank(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && blank(raw.back())) raw.remove_suffix(1);
  std::string out;
  UnitSink units(out);
  std::size_t i = 0;
  while (i < raw.size()) {
    const char c = raw[i];
    if (c == '%') {
      const bool wide = i + 1 < raw.size() && raw[i + 1] == 'U';
      const std::size_t first = i + (wide ? 2 : 1);
      const std::size_t digits = wide ? 4 : 2;
      char16_t unit = 0;
      // A truncated or malformed escape is not an error: the '%' is then copied as an ordinary
      // character.
      bool ok = first + digits <= raw.size();
      for (std::size_t k = 0; ok && k < digits; ++k) {
        const int d = HexValue(raw[first + k]);
        ok = d >= 0;
        unit = char16_t(unit * 16 + (ok ? d : 0));
      }
      if (ok) {
        units.Unit(unit);
        i = first + digits;
        continue;
      }
    }
    units.Flush();
    // Only a raw backslash turns into a slash; one written as "%5C" goes through the sink and
    // stays a backslash.
    out += c == '\\' ? '/' : c;
    ++i;
  }
  units.Flush();
  return out;
}

std::string WriteKey(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-' || c == '.') {
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      AppendPercent(out, c, 2);
    } else {
      char32_t cp = 0;
      const std::size_t length = utf8::Decode(bytes, i, cp);
      if (length == 0) {
        out += static_cast<char>(c);  // not UTF-8: the byte itself
      } else if (cp <= 0xFF) {
        // The code point is escaped, not its UTF-8 bytes: C3 A9 becomes "%E9", which ReadKey turns
        // back into the same two bytes.
        AppendPercent(out, cp, 2);
      } else if (cp <= 0xFFFF) {
        AppendPercent(out, cp, 4);
      } else {
        // Four digits hold one UTF-16 unit, so U+1F600 is written as the pair "%UD83D%UDE00",
        // which UnitSink joins again.
        AppendPercent(out, 0xD800 + ((cp - 0x10000) >> 10), 4);
        AppendPercent(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), 4);
      }
      // The increment below accounts for the last byte of the sequence.
      if (length > 1) i += length - 1;
    }
    ++i;
  }
  return out;
}

LineEnd EndOfLine(std::string_view text) {
  LineEnd end;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    // Cleared at every step, so only an escaped break at the very end of the text is reported.
    // Serialize needs it because a '\n' written after an escaped '\r' would be read as the second
    // half of that break, joining the next key to this value.
    end.escapedBreak = 0;
    if (c == '"') {
      end.inQuotes = !end.inQuotes;
    } else if (c == '\\') {
      if (i >= text.size()) {
        end.afterBackslash = true;
        break;
      }
      const char e = text[i++];
      if (e == '\n' || e == '\r') {
        if (i < text.size() && (text[i] == '\n' || text[i] == '\r') && text[i] != e)
          ++i;  // the pair of breaks belongs to the escape
        else
          end.escapedBreak = e;
      }
    }
  }
  return end;
}

}  // namespace ini
