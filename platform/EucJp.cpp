#include "platform/EucJp.h"

#include <cstdint>
#include <cstring>

#include "platform/Cp932.h"

namespace eucjp {
namespace {

constexpr bool IsPairByte(unsigned char b) { return b >= 0xA1 && b != 0xFF; }

}  // namespace

int CharLength(const unsigned char* p, std::size_t avail) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return 1;
  int len;
  if (IsPairByte(b0)) {
    len = 2;
  } else if (b0 == 0x8E) {
    if (avail < 2) return -1;
    return p[1] >= 0xA1 && p[1] <= 0xDF ? 2 : 0;
  } else if (b0 == 0x8F) {
    len = 3;
  } else {
    return 0;
  }
  for (int k = 1; k < len; ++k) {
    if (static_cast<std::size_t>(k) >= avail) return -1;
    if (!IsPairByte(p[k])) return 0;
  }
  return len;
}

bool IsText(const unsigned char* bytes, std::size_t n) {
  bool notKatakana = false;  // a byte that no half-width katakana has
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = bytes[i];
    if (b < 0x80) {
      if (b == 0) return false;
      ++i;
      // Text is mostly ASCII: eight bytes at a time while none is zero or 0x80 and above.
      while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        constexpr std::uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
        if (((word - kLow) | word) & kHigh) break;  // a zero byte or a high byte
        i += 8;
      }
      continue;
    }
    if (b >= 0xA1 && b != 0xFF) {
      // A JIS X 0208 pair, the most common character by far.
      if (i + 1 >= n) break;  // cut off at the end
      const unsigned char c = bytes[i + 1];
      if (c < 0xA1 || c == 0xFF) return false;
      notKatakana = notKatakana || b >= 0xE0 || c >= 0xE0;
      i += 2;
      continue;
    }
    const int len = CharLength(bytes + i, n - i);
    if (len == 0) return false;
    if (len < 0) break;  // cut off at the end
    notKatakana = notKatakana || b >= 0xE0 || b == 0x8E || b == 0x8F || bytes[i + 1] >= 0xE0 ||
                  (len == 3 && bytes[i + 2] >= 0xE0);
    i += static_cast<std::size_t>(len);
  }
  return notKatakana;
}

std::string ToCp932(const unsigned char* bytes, std::size_t n, std::size_t maxOut) {
  std::string out;
  std::size_t i = 0;
  while (i < n && bytes[i] != 0) {
    const unsigned char b0 = bytes[i];
    int len = CharLength(bytes + i, n - i);
    if (len < 0) break;
    if (len == 0) len = 1;  // not EUC-JP: the byte as it is
    std::string piece;
    if (len == 1) {
      piece.push_back(static_cast<char>(b0));
    } else if (b0 == 0x8E) {
      piece.push_back(static_cast<char>(bytes[i + 1]));
    } else if (b0 == 0x8F) {
      piece.push_back('?');
    } else {
      const std::uint16_t code = cp932::JisPairToSjis(b0 - 0x80, bytes[i + 1] - 0x80);
      piece.push_back(static_cast<char>(code >> 8));
      piece.push_back(static_cast<char>(code & 0xFF));
    }
    if (out.size() + piece.size() > maxOut) break;
    out += piece;
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace eucjp
