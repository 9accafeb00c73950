#pragma once
// The settings file in memory: named sections of keys, each with the text of
// its value exactly as it stands in the file.
//
// Lines are read as QSettings reads its INI files: "[section]" lines, "key=value"
// lines, ';' comments, quoted parts that run over line breaks and backslash
// escapes; section and key names are compared in their unescaped form. Values
// are kept as written and only interpreted on request (IniText.h), so a value
// this program does not know, or cannot take, is written back unchanged.
//
// Written back, the file has the sections in the order they first appeared
// (keys without a section first), each key once with its last value, names in
// their escaped form, and no comments or lines that are neither. Reading and
// writing take time in proportion to the size of the file, whatever it holds.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CIniDocument {
 public:
  static CIniDocument Parse(std::string_view bytes);
  std::string Serialize() const;

  // The text after '=' of `key` in `section` ("" for the keys before any
  // section), or nullptr when there is no such key.
  const std::string* Find(std::string_view section, std::string_view key) const;
  // Replaces the value's text, or adds the key at the end of its section,
  // which is added at the end of the file when it is new.
  void Set(std::string_view section, std::string_view key, std::string text);
  void Remove(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);
  void Clear();
  bool Empty() const;

  // Calls `visit` for every key, in the order in which Serialize writes them.
  void ForEach(const std::function<void(const std::string& section, const std::string& key,
                                        const std::string& text)>& visit) const;

 private:
  struct Entry {
    std::string key;
    std::string text;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    std::map<std::string, std::size_t, std::less<>> index;  // key -> position in entries
  };

  const Section* FindSection(std::string_view name) const;
  Section& SectionNamed(std::string_view name);  // adds it when missing
  static void Reindex(Section& section);

  std::vector<Section> m_sections;
  std::map<std::string, std::size_t, std::less<>> m_index;  // name -> position in m_sections
};
