#include "settings/IniDocument.h"

#include <algorithm>

#include "settings/IniText.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view Trimmed(std::string_view s) {
  auto blank = [](char c) { return IsBlank(c) || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// One logical line: [start, start + length), and the first '=' outside quotes.
struct Line {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t equals = kNone;
};

// The next logical line from `pos` on. A line ends at a line break outside
// quotes, or before a ';' that does not begin it; a ';' that begins it makes
// the rest of the physical line a comment. A backslash takes the next byte
// with it (and a CR LF or LF CR pair after it), so an escaped break continues
// the line. False at the end of the data.
bool ReadLine(std::string_view data, std::size_t& pos, Line& line) {
  auto special = [](char c) {
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
  };
  const std::size_t n = data.size();
  bool inQuotes = false;
  line.equals = kNone;
  std::size_t start = pos;
  while (start < n && IsBlank(data[start])) ++start;
  std::size_t i = start;
  while (i < n) {
    while (i < n && !special(data[i])) ++i;
    if (i == n) break;
    const char c = data[i++];
    if (c == '=') {
      if (!inQuotes && line.equals == kNone) line.equals = i - 1;
    } else if (c == '\n' || c == '\r') {
      if (i == start + 1) {
        ++start;
      } else if (!inQuotes) {
        --i;
        break;
      }
    } else if (c == '\\') {
      if (i < n) {
        const char e = data[i++];
        if (i < n && ((e == '\n' && data[i] == '\r') || (e == '\r' && data[i] == '\n'))) ++i;
      }
    } else if (c == '"') {
      inQuotes = !inQuotes;
    } else if (i == start + 1) {  // ';' at the start: a comment to the end of the line
      while (i < n && data[i] != '\n' && data[i] != '\r') ++i;
      while (i < n && IsBlank(data[i])) ++i;
      start = i;
    } else if (!inQuotes) {
      --i;
      break;
    }
  }
  pos = i;
  line.start = start;
  line.length = i - start;
  return line.length > 0;
}

}  // namespace

CIniDocument CIniDocument::Parse(std::string_view data) {
  CIniDocument document;
  std::size_t pos = data.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::string section;
  Line line;
  while (ReadLine(data, pos, line)) {
    const std::string_view text = data.substr(line.start, line.length);
    if (text.front() == '[') {
      const std::size_t close = text.find(']');
      const std::string_view raw = Trimmed(close == kNone ? text.substr(1) : text.substr(1, close - 1));
      if (EqualsNoCase(raw, "general"))
        section.clear();  // the keys without a section
      else if (EqualsNoCase(raw, "%general"))
        section = raw.substr(1);  // a section that is really named "General"
      else
        section = ini::ReadKey(raw);
      continue;
    }
    if (line.equals == kNone) continue;  // neither a section nor a key: not kept
    std::string key = ini::ReadKey(data.substr(line.start, line.equals - line.start));
    if (key.empty()) continue;
    document.Set(section, key, std::string(data.substr(line.equals + 1, line.start + line.length - line.equals - 1)));
  }
  return document;
}

std::string CIniDocument::Serialize() const {
  std::string out;
  ForEach([&out, previous = static_cast<const std::string*>(nullptr)](
              const std::string& section, const std::string& key, const std::string& text) mutable {
    if (previous != &section) {
      previous = &section;
      if (!section.empty()) {
        if (!out.empty()) out += '\n';
        out += '[';
        out += EqualsNoCase(section, "general") ? "%" + section : ini::WriteKey(section);
        out += "]\n";
      }
    }
    out += ini::WriteKey(key);
    out += '=';
    out += text;
    // A value cut off at the end of the file is closed, so that the next key
    // stays on a line of its own; its meaning does not change.
    const ini::LineEnd end = ini::EndOfLine(text);
    if (end.afterBackslash) out += 'z';  // "\z" stands for nothing
    if (end.inQuotes) out += '"';
    out += end.escapedBreak == '\r' && !end.afterBackslash && !end.inQuotes ? '\r' : '\n';
  });
  return out;
}

void CIniDocument::ForEach(const std::function<void(const std::string&, const std::string&,
                                                    const std::string&)>& visit) const {
  // The keys without a section come first: after a header they would belong to it.
  const Section* root = FindSection("");
  if (root)
    for (const Entry& entry : root->entries) visit(root->name, entry.key, entry.text);
  for (const Section& section : m_sections) {
    if (&section == root) continue;
    for (const Entry& entry : section.entries) visit(section.name, entry.key, entry.text);
  }
}

const std::string* CIniDocument::Find(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  const auto it = s->index.find(key);
  return it == s->index.end() ? nullptr : &s->entries[it->second].text;
}

void CIniDocument::Set(std::string_view section, std::string_view key, std::string text) {
  Section& s = SectionNamed(section);
  if (const auto it = s.index.find(key); it != s.index.end()) {
    s.entries[it->second].text = std::move(text);
    return;
  }
  s.index.emplace(std::string(key), s.entries.size());
  s.entries.push_back(Entry{std::string(key), std::move(text)});
}

void CIniDocument::Remove(std::string_view section, std::string_view key) {
  const auto found = m_index.find(section);
  if (found == m_index.end()) return;
  Section& s = m_sections[found->second];
  const auto it = s.index.find(key);
  if (it == s.index.end()) return;
  s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(it->second));
  Reindex(s);
}

void CIniDocument::RemoveSection(std::string_view section) {
  const auto found = m_index.find(section);
  if (found == m_index.end()) return;
  m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(found->second));
  m_index.clear();
  for (std::size_t i = 0; i < m_sections.size(); ++i) m_index.emplace(m_sections[i].name, i);
}

void CIniDocument::Clear() {
  m_sections.clear();
  m_index.clear();
}

bool CIniDocument::Empty() const {
  return std::all_of(m_sections.begin(), m_sections.end(),
                     [](const Section& s) { return s.entries.empty(); });
}

const CIniDocument::Section* CIniDocument::FindSection(std::string_view name) const {
  const auto it = m_index.find(name);
  return it == m_index.end() ? nullptr : &m_sections[it->second];
}

CIniDocument::Section& CIniDocument::SectionNamed(std::string_view name) {
  if (const auto it = m_index.find(name); it != m_index.end()) return m_sections[it->second];
  m_index.emplace(std::string(name), m_sections.size());
  m_sections.push_back(Section{std::string(name), {}, {}});
  return m_sections.back();
}

void CIniDocument::Reindex(Section& section) {
  section.index.clear();
  for (std::size_t i = 0; i < section.entries.size(); ++i) section.index.emplace(section.entries[i].key, i);
}
