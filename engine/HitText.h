#pragma once
// The text work of the hit viewer, free of any user interface: decoding the
// window of bytes read around a finding into code page 932 text, searching
// that text, and mapping its byte positions to the UTF-16 positions of the
// text box that shows it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CScanEngine;

namespace hittext {

constexpr int kWindowBytes = 3500;       // bytes read per load of the viewer
constexpr int kEscapeSearchLimit = 3520; // indexes examined for a JIS escape
constexpr int kJisEscapeMarker = -999;   // FindJisEscape: ESC $ B came first

// Index of the first JIS escape in `bytes`: examines i = 0, 1, 2, ... and
// returns i when bytes[i] is zero or i reaches `limit`; kJisEscapeMarker when
// the bytes at i are ESC $ B; i when they are ESC ( B. Other escapes are passed
// over.
// Reads bytes[i + 1] only after bytes[i] was ESC and bytes[i + 2] only after a
// non-zero bytes[i + 1], for i below `limit`: so `bytes` must be readable up to
// its first zero byte or up to index limit + 1, whichever comes first. A copy
// with one zero byte after the data is enough.
int FindJisEscape(const unsigned char* bytes, int limit);

// Copies code page 932 text up to its first zero byte, writing a line feed
// after every carriage return. A lead byte followed by a non-zero byte is
// copied with it as one character, so a trail byte 0x0D is never taken for a
// carriage return.
std::string CopyExpandCR(std::string_view cp932);

// Looks for `word` in `text` from byte position `from` on (a negative `from`
// counts as 0), comparing bytes at the start of each character only: a match
// never starts on the second byte of a double-byte character. On a
// match sets start and end to the positions of its first and last byte and
// returns end (0 or more). Returns -1 when there is no match and -2 for an
// empty word; start and end are then left as they were.
int FindText(std::string_view text, std::string_view word, int from, int& start, int& end);

// How many bytes before a window the viewer reads for EUC-JP text: in real
// text far more than the way back to the last byte that is no kana or kanji
// (a line end, a space, a digit), and still a small read.
constexpr int kEucJpLeadIn = 64 * 1024;

// Where the bytes read for a window lie in their file.
struct WindowPlace {
  std::int64_t from = 0;       // the file offset of the first byte given
  std::int64_t start = 0;      // the file offset of the window's first byte, from <= start
  std::int64_t hitOffset = 0;  // the finding's offset: a character starts there
};

// The file offset from which the viewer reads for a window at `start` of a
// finding of kind `kind` (a number of kFindingKinds): kEucJpLeadIn bytes
// earlier for a kind decoded as EUC-JP (never before the file's start), so
// that the text can be shown from a character boundary; `start` itself for
// every other kind.
std::int64_t ReadFrom(int kind, std::int64_t start);

// The file offset of the first character boundary at or after the window's
// start in EUC-JP text: where the viewer shows the window from (0 to 2 bytes
// into it). `bytes` are the file's bytes from place.from on; the window is
// the part from place.start. The boundary is found by walking characters
// forward up to the window's start from the last point before it (or at it)
// known to begin a character:
//  - the last byte of the lead-in (the bytes before the window) that is not
//    0xA1-0xFE. Every byte after the first of an EUC-JP character is
//    0xA1-0xFE, so any other byte (ASCII, the single shifts 0x8E and 0x8F, a
//    byte that is no EUC-JP) begins a character, as eucjp::ToCp932 reads it;
//  - when the lead-in has none: the file's start, if the lead-in reaches it,
//    or the finding, if it lies in the lead-in or at the window's start
//    (the later of the two).
// Each character is walked with its length by eucjp::CharLength (a byte that
// begins no character as one byte, as ToCp932 takes it), so a half-width
// katakana counts two bytes and a JIS X 0212 character three.
// When none of these is known (a lead-in of bytes 0xA1-0xFE only that neither
// reaches the file's start nor holds the finding), the window starts within a
// longer run of JIS X 0208 pairs. Its characters then start at the parity of
// the first point after the window's start known to begin one: a byte of the
// window that is not 0xA1-0xFE or the finding, whichever comes first; when
// there is neither, the finding wherever it is.
// Never beyond the end of the bytes.
std::int64_t EucJpTextStart(std::string_view bytes, const WindowPlace& place);

// Decodes a window read as the viewer reads it into code page 932 text:
// `bytes` are the file's bytes from place.from (ReadFrom) on, the window is
// the part from place.start (at most kWindowBytes in normal use). The decoder
// is the one the table of kinds gives for `kind` (FindingKinds.h); a number
// no kind has is decoded as Shift_JIS:
//  - HitDecoder::kShiftJis: the window's bytes up to the first zero byte.
//  - HitDecoder::kUtf16Le: the window's bytes as UTF-16LE code units (an odd
//    last byte left out) up to the first zero unit, converted to code page
//    932 with '?' for a character without a form, then passed through
//    CopyExpandCR.
//  - HitDecoder::kJis: r = FindJisEscape(window, kEscapeSearchLimit). When
//    r > 0 (the first escape is ESC ( B at r, or there is none and r is the
//    length), the window most likely starts inside two-byte text whose pairs
//    line up with r, so it is converted from byte r % 2 in two-byte mode;
//    otherwise from byte 0 in single-byte mode. Converted by engine.JisToSjis;
//    the result is cut at its first zero byte (a pair outside JIS X 0208 gives
//    one), since the text box shows a zero-terminated string. Works on a
//    zero-padded copy, so it never reads past `bytes`.
//  - HitDecoder::kEucJp: converted by eucjp::ToCp932 up to the first zero
//    byte (JIS X 0212 characters become '?'; a character cut off at the end
//    is left out) from EucJpTextStart(bytes, place): the window's first
//    character boundary, found from the bytes before it and the finding.
// The bytes before the window are shown by no kind.
std::string DecodeHitWindow(std::string_view bytes, int kind, CScanEngine& engine,
                            const WindowPlace& place);

// Code page 932 text as a plain-text box holds it, with the position of each
// byte in it.
// unitAt has cp932.size() + 1 entries: unitAt[b] is the UTF-16 index at which
// the character holding byte b starts (a trail byte maps where its lead byte
// does), and unitAt[cp932.size()] is text.size(). It never decreases.
// The bytes [start, end] of a match are shown by the units
// [unitAt[start], UnitRangeEnd(display, end)): whole characters, also when the
// match starts on a trail byte or ends on a lead byte.
struct DisplayText {
  std::u16string text;
  std::vector<int> unitAt;
};

// Decodes code page 932 bytes as cp932::ToUtf8 does (U+FFFD for a byte or pair
// without a mapping and for a lead byte cut off at the end) into UTF-16. Line
// ends become what a plain-text box keeps: "\r\n" becomes one "\n", to which
// both bytes map, a lone "\r" becomes "\n", and a lone "\n" stays; each "\n"
// is then one position, as in the box. With `crExpanded` (text that went
// through CopyExpandCR), the "\n" added after each "\r" belongs to that line
// end: "\r\n" is a lone CR of the source, "\r\n\n" its CR LF.
DisplayText ToDisplayText(std::string_view cp932, bool crExpanded);

// The UTF-16 index just after the character that holds byte `endByte`
// (clamped to the bytes). 0 for empty text.
int UnitRangeEnd(const DisplayText& display, int endByte);

// The first byte whose character starts at or after UTF-16 index `unit`
// (clamped to the text): where a search continues from a cursor position.
int ByteAtUnit(const DisplayText& display, int unit);

}  // namespace hittext
