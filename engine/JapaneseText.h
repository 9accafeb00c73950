#pragma once
// Whether a run of characters is Japanese text. Text in other languages'
// legacy code pages (Cyrillic, Greek, Hebrew, Thai, Turkish, Central European;
// Korean, Chinese) fits the byte classes of Shift_JIS and EUC-JP, and ASCII,
// UTF-8 and binary data fit UTF-16LE; read in the wrong code page they give
// characters too, but not the ones Japanese text is made of. Two questions
// decide:
//  - the run's own characters are assigned characters of the encoding (code
//    page 932's JIS X 0208 rows and NEC and IBM extensions; EUC-JP's JIS X 0208,
//    half-width katakana and JIS X 0212; UTF-16 without surrogates and
//    private-use units): unassigned and user-defined codes make no run;
//  - the characters from the run's start on (kWindow of them, bytes below 0x80
//    passed over) read as Japanese: each character has a weight, the log of
//    how much likelier Japanese text in that encoding gives it than other text
//    read in it does, and their sum reaches kThreshold.
// The weights are measured on real text (engine/tools/make_japanese_model.py
// makes engine/JapaneseModel.inc from this machine's Debian packages): kana,
// Japanese punctuation and the common kanji weigh for the run; the level-2
// kanji that Cyrillic or Thai read as Shift_JIS give, the kanji that common
// Hangul and hanzi pairs are in EUC-JP, and ASCII read as ideographs weigh
// against it.
//
// Every function reads at most the n bytes of `b` (and, for Shift_JIS, the
// one byte after a lead byte at n - 1 is not read: a pair cut off there ends
// the window).

namespace japanesetext {

// What the weight functions give for a byte or unit below 0x80: no character
// of the window, passed over.
constexpr int kNoCharacter = 1000;

// The window's length in characters, and the sum its weights must reach.
int WindowLength();
int Threshold();

// The character at b[i] read as EUC-JP: its weight (or kNoCharacter), its
// length, and whether it is an assigned multibyte character. A byte that
// starts no character, or a character cut off by n, is one byte long. The
// characters from the first byte on, one after the other, are the EUC-JP
// reading.
int EucJpCharacter(const unsigned char* b, int n, int i, int* length, bool* assigned);

// The weight of a UTF-16 unit other than zero (or kNoCharacter). A C0 control
// other than tab to CR weighs as a byte that starts no character.
int Utf16Weight(unsigned unit);

// The four Shift_JIS characters b[i], b[i+1] ... b[i+7] (lead and trail
// bytes already) are assigned characters of code page 932.
bool ShiftJisRunAssigned(const unsigned char* b, int i);

// The text from b[i] on, read as Shift_JIS / EUC-JP / UTF-16LE, is Japanese
// text. For UTF-16LE the window ends at a zero unit.
bool ShiftJisReadsJapanese(const unsigned char* b, int n, int i);
bool EucJpReadsJapanese(const unsigned char* b, int n, int i);
bool Utf16ReadsJapanese(const unsigned char* b, int n, int i);

// The UTF-16LE unit is a private-use unit (U+E000-U+F8FF), which code page
// 932 maps to its user-defined codes: no character of Japanese text.
constexpr bool IsPrivateUse(unsigned unit) { return unit >= 0xE000 && unit <= 0xF8FF; }

}  // namespace japanesetext
