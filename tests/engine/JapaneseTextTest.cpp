// A finding names Japanese text: other languages' legacy text, ASCII read as
// UTF-16 and codes no Japanese text has give none, while real Japanese text,
// short lines included, is found as before. The text is written here in UTF-8
// and converted by glibc's iconv, strictly, into each code page.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "engine/ScanEngine.h"

using namespace std::string_literals;

namespace {

std::string Convert(const std::string& utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv knows no " << to;
    return {};
  }
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  const std::size_t done = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  EXPECT_NE(done, static_cast<std::size_t>(-1)) << utf8 << " has no form in " << to;
  out.resize(out.size() - outLeft);
  return out;
}

struct Finding {
  int kind;
  int offset;
  friend bool operator==(const Finding&, const Finding&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Finding& f) {
    return os << "{" << f.kind << ", " << f.offset << "}";
  }
};

std::vector<Finding> Detect(const std::string& bytes) {
  CScanEngine engine;
  CResultList results;
  engine.DetectInBuffer("/t/a.txt", {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
                        &results);
  std::vector<Finding> out;
  for (const auto& r : results) out.push_back({r.m_nKind, r.m_nOffset});
  return out;
}

// One line of a language in its legacy code page, as message catalogues and
// documents on a Linux machine hold it: read as Shift_JIS or EUC-JP, each fits
// the byte classes (Cyrillic and Greek as level-2 kanji and user-defined codes,
// Hangul and hanzi pairs as EUC-JP kanji).
struct OtherLine {
  const char* codePage;
  const char* text;
};
const OtherLine kOtherLines[] = {
    {"CP1251", "Использование: невозможно открыть указанный файл"},
    {"CP1251", "Неизвестный параметр командной строки"},
    {"KOI8-R", "Использование: невозможно открыть указанный файл"},
    {"KOI8-U", "Неможливо відкрити вказаний файл: немає такого файла"},
    {"ISO-8859-7", "Αδυναμία ανοίγματος του αρχείου προορισμού"},
    {"ISO-8859-8", "לא ניתן לפתוח את הקובץ המבוקש עבור כתיבה"},
    {"TIS-620", "ไม่สามารถเปิดแฟ้มที่ต้องการได้ในขณะนี้"},
    {"ISO-8859-9", "Belirtilen dosya açılamadı: böyle bir dizin yok, ölçüsüz"},
    {"CP1250", "Nie można otworzyć pliku źródłowego: żądanie odrzucone"},
    {"EUC-KR", "지정한 파일을 열 수 없습니다. 권한이 거부되었습니다"},
    {"CP949", "지정한 파일을 열 수 없습니다. 권한이 거부되었습니다"},
    {"GB2312", "无法打开指定的文件：没有那个文件或目录"},
    {"GBK", "无法打开指定的文件：没有那个文件或目录"},
    {"GB18030", "无法打开指定的文件：没有那个文件或目录"},
    {"BIG5", "無法開啟指定的檔案：沒有此一檔案或目錄"},
};

TEST(JapaneseTextTest, OtherLanguagesLegacyTextGivesNoFinding) {
  for (const auto& line : kOtherLines) {
    const std::string bytes = Convert(std::string(line.text) + "\n", line.codePage);
    EXPECT_EQ(Detect(bytes), std::vector<Finding>{}) << line.codePage << ": " << line.text;
    // A whole file of such lines, too.
    std::string file;
    for (int k = 0; k < 40; ++k) file += bytes;
    EXPECT_EQ(Detect(file), std::vector<Finding>{}) << line.codePage << " file: " << line.text;
  }
}

// Japanese text, short lines first: each is found at its first run in every
// encoding, as before.
struct JapaneseLine {
  const char* text;
  int offset;  // of the first run, in bytes of an 8-bit encoding
};
const JapaneseLine kJapaneseLines[] = {
    {"件名：会議のお知らせ", 0},          // a mail subject
    {"名前を付けて保存", 0},              // a menu label
    {"ファイル", 0},                      // katakana only, four characters
    {"コンピューター", 0},
    {"山田太郎", 0},                      // kanji only: a name ...
    {"鈴木一郎", 0},
    {"東京都千代田区", 0},                // ... an address
    {"大阪府大阪市北区梅田", 0},
    {"あいさつ /挨拶/", 0},               // a dictionary line
    {"Error: ファイルが見つかりません", 7},  // mixed with ASCII
    {"吾輩は猫である。名前はまだ無い。", 0},
};

TEST(JapaneseTextTest, JapaneseLinesAreFoundInEveryEncoding) {
  for (const auto& line : kJapaneseLines) {
    const std::string text = std::string(line.text) + "\n";
    EXPECT_EQ(Detect(Convert(text, "CP932")), (std::vector<Finding>{{0, line.offset}})) << line.text;
    EXPECT_EQ(Detect(Convert(text, "EUC-JP")), (std::vector<Finding>{{30, line.offset}})) << line.text;
    EXPECT_EQ(Detect(Convert(text, "UTF-16LE")), (std::vector<Finding>{{10, 2 * line.offset}})) << line.text;
    // Without its line end a line of kana and kanji has no zero byte in UTF-16.
    EXPECT_EQ(Detect(Convert(line.text, "UTF-16LE")), (std::vector<Finding>{{10, 2 * line.offset}}))
        << line.text << " without a line end";
    EXPECT_EQ(Detect(text), std::vector<Finding>{}) << line.text << " in UTF-8";
  }
}

TEST(JapaneseTextTest, CodesNoJapaneseTextHasMakeNoRun) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Finding> expected;
  };
  const std::string kana = Convert("あいうえおかきくけこ", "CP932");
  const Case cases[] = {
      // Code page 932's user-defined area (F040-F9FC) and codes it leaves empty.
      {"userDefined", "\xf0\x40\xf0\x41\xf5\x80\xf9\xfc\n", {}},
      {"unassignedRow", "\x85\x40\x85\x41\x86\x40\x86\x41\n", {}},
      {"userDefinedBeforeKana", "\xf0\x40\xf0\x41\xf0\x42" + kana, {{0, 6}}},
      // An IBM extension kanji is a character of code page 932: 髙橋一郎.
      {"ibmExtension", Convert("髙橋一郎\n", "CP932"), {{0, 0}}},
      // Private-use units are user-defined codes in UTF-16.
      {"privateUseUnits", "\x00\xe0\x01\xe0\x02\xe0\x03\xe0\n\0"s, {}},
      // UTF-8 text read as UTF-16 (a database page holding UTF-8) meets them.
      {"utf8ReadAsUtf16", "\0"s + Convert("日本語のテキストです", "UTF-8") + "\0"s, {}},
      // ASCII read as UTF-16 is CJK ideographs: no Japanese text.
      {"asciiReadAsUtf16", "\x01\0"s + "function names and their addresses" + "\0\0"s, {}},
      {"asciiOddReadAsUtf16", "\0"s + "static const char *default_locale_name" + "\0"s, {}},
      // Kanji between control units is binary data: 響 ^A 頁 ^A ^A, as in a
      // Java module file.
      {"kanjiAmongControlUnits", "\x7f\x02\x01\x00"s + "\xff\x97\x01\x00\x01\x98\x01\x00\x01\x00\x2a\x59\x0e\x00"s, {}},
      // Half-width katakana in Shift_JIS stays without a finding.
      {"halfWidthKatakanaShiftJis", Convert("ｺﾝﾋﾟｭｰﾀｰ ﾌｧｲﾙ ｦ ﾋﾗｸ\n", "CP932"), {}},
      // A JIS X 0212 character is an EUC-JP character: 丂 then 日本語.
      {"jisX0212InEucJp", "\x8f\xb0\xa1" + Convert("日本語です\n", "EUC-JP"), {{30, 0}}},
      {"jisX0212UnassignedInEucJp", "\x8f\xa1\xa1\x8f\xa1\xa2\x8f\xa1\xa3\x8f\xa1\xa4\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Detect(c.bytes), c.expected) << c.name;
}

// Stray bytes in a head of EUC-JP or UTF-8 text spoil only the characters
// they touch.
TEST(JapaneseTextTest, StrayBytesSpoilOnlyThemselves) {
  std::string prose;
  for (int k = 0; k < 120; ++k) prose += "吾輩は猫である名前はまだ無いどこで生れたかとんと見当がつかぬ";
  const std::string euc = Convert(prose, "EUC-JP");
  const std::string utf8 = prose;
  ASSERT_GT(euc.size(), 5000u);

  const auto firstEuc = Detect("abc " + euc);
  ASSERT_EQ(firstEuc, (std::vector<Finding>{{30, 4}}));
  // Bytes that start no EUC-JP character. (A stray byte of 0xA1-0xFE would be
  // taken for the first of a pair, as it is in any EUC-JP reader.)
  for (const std::string& stray : {"\x80"s, "\xff"s, "\xa0"s, "\x85"s}) {
    for (std::size_t at : {std::size_t{10}, euc.size() / 2, euc.size() - 1}) {
      std::string bytes = "abc " + euc;
      bytes.insert(4 + at, stray);
      EXPECT_EQ(Detect(bytes), firstEuc) << "EUC-JP with a stray byte at " << at;
    }
  }
  // Kana-only and level-1 EUC-JP without a byte of 0xE0 or above: の fork に失敗しました.
  EXPECT_EQ(Detect(Convert("の fork に失敗しました: %s\n", "EUC-JP")), (std::vector<Finding>{{30, 8}}));

  // A long UTF-8 line without ASCII, one character broken anywhere: UTF-8 text.
  for (std::size_t at : {std::size_t{1}, utf8.size() / 2 + 1, utf8.size() - 2}) {
    std::string bytes = utf8;
    bytes.erase(at, 1);
    EXPECT_EQ(Detect(bytes), std::vector<Finding>{}) << "UTF-8 with a broken character at " << at;
    bytes = utf8;
    bytes.insert(at, "\x80");
    EXPECT_EQ(Detect(bytes), std::vector<Finding>{}) << "UTF-8 with a stray byte at " << at;
  }
}

}  // namespace
