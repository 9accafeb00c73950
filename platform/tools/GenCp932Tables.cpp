// Build-time generator of the code page 932 tables declared in
// platform/Cp932Tables.h.
//
//   gen_cp932_tables OUTPUT.cpp
//
// Every table entry is what glibc's iconv "CP932" converter does with one
// character, so the tables match the system's own conversion. The converter
// is asked one character at a time, with its state reset before each call.
// The output is written to OUTPUT.cpp.tmp and renamed into place only when
// everything succeeded, so a failed run never leaves a usable-looking file.

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

// A converter that is closed when it goes out of scope.
class Converter {
 public:
  Converter(const char* to, const char* from)
      : m_cd(iconv_open(to, from)), m_openErrno(errno), m_to(to), m_from(from) {}
  ~Converter() {
    if (Ok()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  std::string Name() const { return m_from + " -> " + m_to; }
  int OpenErrno() const { return m_openErrno; }

  // Converts `in` as one complete input. Returns false when the converter
  // rejects it or leaves part of it unconsumed; `out` holds the output bytes.
  bool Convert(const unsigned char* in, std::size_t inLen,
               std::vector<unsigned char>& out) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::array<unsigned char, 16> buf{};
    char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
    std::size_t inLeft = inLen;
    char* outPtr = reinterpret_cast<char*>(buf.data());
    std::size_t outLeft = buf.size();
    out.clear();
    if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == kFailed) return false;
    if (inLeft != 0) return false;
    // Flush any pending shift sequence (none expected for this converter).
    if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == kFailed) return false;
    out.assign(buf.data(), reinterpret_cast<unsigned char*>(outPtr));
    return true;
  }

 private:
  iconv_t m_cd;
  int m_openErrno;
  std::string m_to;
  std::string m_from;
};

bool IsLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(unsigned b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
bool IsSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDFFF; }

struct Tables {
  std::vector<std::uint16_t> fromUtf16 = std::vector<std::uint16_t>(0x10000, 0);
  std::vector<std::uint16_t> single = std::vector<std::uint16_t>(0x100, 0xFFFF);
  std::vector<std::uint16_t> dbl = std::vector<std::uint16_t>(0x80 * 0x100, 0);
};

// Fills t.fromUtf16. Returns false with a message on an unusable answer.
bool BuildEncoder(Converter& enc, Tables& t) {
  std::vector<unsigned char> out;
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    if (IsSurrogate(u)) continue;
    const unsigned char in[2] = {static_cast<unsigned char>(u & 0xFF),
                                 static_cast<unsigned char>(u >> 8)};
    if (!enc.Convert(in, 2, out)) continue;  // no code page 932 form
    if (out.size() == 1) {
      if (out[0] == 0 && u != 0) {
        std::fprintf(stderr, "U+%04X converts to byte 0x00\n", u);
        return false;
      }
      t.fromUtf16[u] = out[0];
    } else if (out.size() == 2) {
      if (!IsLeadByte(out[0]) || !IsTrailByte(out[1])) {
        std::fprintf(stderr, "U+%04X converts to 0x%02X 0x%02X, not a double-byte code\n", u,
                     out[0], out[1]);
        return false;
      }
      t.fromUtf16[u] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    } else if (!out.empty()) {
      std::fprintf(stderr, "U+%04X converts to %zu bytes\n", u, out.size());
      return false;
    }
  }
  return true;
}

// Decodes `in` to a single UTF-16 unit that is not a surrogate; false otherwise.
bool DecodeOne(Converter& dec, const unsigned char* in, std::size_t len, std::uint16_t& unit) {
  std::vector<unsigned char> out;
  if (!dec.Convert(in, len, out) || out.size() != 2) return false;
  unit = static_cast<std::uint16_t>(out[0] | out[1] << 8);
  return !IsSurrogate(unit);
}

// Fills t.single and t.dbl. Returns false with a message on an unusable answer.
bool BuildDecoder(Converter& dec, Tables& t) {
  for (unsigned b = 0; b <= 0xFF; ++b) {
    const unsigned char in[1] = {static_cast<unsigned char>(b)};
    std::uint16_t unit = 0;
    if (!DecodeOne(dec, in, 1, unit)) continue;
    if (unit == 0xFFFF || IsLeadByte(b)) {
      std::fprintf(stderr, "byte 0x%02X decodes on its own to U+%04X\n", b, unit);
      return false;
    }
    t.single[b] = unit;
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrailByte(trail)) continue;
      const unsigned char in[2] = {static_cast<unsigned char>(lead),
                                   static_cast<unsigned char>(trail)};
      std::uint16_t unit = 0;
      if (DecodeOne(dec, in, 2, unit)) t.dbl[(lead - 0x80) * 0x100 + trail] = unit;
    }
  }
  return true;
}

// Spot checks on well-known characters, so a converter that exists but maps
// differently (or a broken table build) stops the build.
bool SanityCheck(const Tables& t) {
  struct Enc {
    unsigned unit;
    std::uint16_t form;
  };
  static constexpr Enc kEnc[] = {
      {0x0000, 0x00},   {0x0041, 0x41},   {0x3042, 0x82A0}, {0x4E9C, 0x889F},
      {0x3000, 0x8140}, {0xFF71, 0xB1},   {0x30A2, 0x8341}, {0x0E01, 0},
      {0xD800, 0},      {0x6F3E, 0xE040},
  };
  for (const Enc& e : kEnc) {
    if (t.fromUtf16[e.unit] != e.form) {
      std::fprintf(stderr, "sanity: U+%04X gives 0x%04X, expected 0x%04X\n", e.unit,
                   t.fromUtf16[e.unit], e.form);
      return false;
    }
  }
  struct Dec {
    unsigned lead, trail;
    std::uint16_t unit;
  };
  static constexpr Dec kDec[] = {
      {0x82, 0xA0, 0x3042}, {0x88, 0x9F, 0x4E9C}, {0x81, 0x40, 0x3000}, {0xE0, 0x40, 0x6F3E}};
  for (const Dec& d : kDec) {
    const std::uint16_t got = t.dbl[(d.lead - 0x80) * 0x100 + d.trail];
    if (got != d.unit) {
      std::fprintf(stderr, "sanity: 0x%02X%02X gives U+%04X, expected U+%04X\n", d.lead,
                   d.trail, got, d.unit);
      return false;
    }
  }
  if (t.single[0x41] != 0x41 || t.single[0xB1] != 0xFF71 || t.single[0x00] != 0x0000 ||
      t.single[0x82] != 0xFFFF) {
    std::fprintf(stderr, "sanity: single-byte table is not as expected\n");
    return false;
  }
  // JIS X 0208 alone has 6879 characters; a much smaller table means the
  // converter is not the one expected.
  int pairs = 0;
  for (std::uint16_t u : t.dbl) pairs += u != 0;
  if (pairs < 7000) {
    std::fprintf(stderr, "sanity: only %d double-byte codes decode\n", pairs);
    return false;
  }
  return true;
}

bool WriteArray(std::FILE* f, const char* name, const std::vector<std::uint16_t>& v) {
  std::fprintf(f, "\nconst std::uint16_t %s[0x%zX] = {\n", name, v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::fprintf(f, "0x%X,", v[i]);
    if (i % 16 == 15) std::fputc('\n', f);
  }
  std::fputs("};\n", f);
  return !std::ferror(f);
}

bool WriteOutput(const char* path, const Tables& t) {
  const std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot create %s: %s\n", tmp.c_str(), std::strerror(errno));
    return false;
  }
  std::fputs(
      "// Generated by gen_cp932_tables from glibc's iconv \"CP932\" converter.\n"
      "// Do not edit.\n"
      "#include \"Cp932Tables.h\"\n\n"
      "namespace cp932::tables {\n",
      f);
  bool ok = WriteArray(f, "kFromUtf16", t.fromUtf16) &&
            WriteArray(f, "kSingleToUtf16", t.single) &&
            WriteArray(f, "kDoubleToUtf16", t.dbl);
  std::fputs("\n}  // namespace cp932::tables\n", f);
  ok = !std::ferror(f) && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(tmp.c_str(), path) != 0) {
    std::fprintf(stderr, "cannot rename %s to %s: %s\n", tmp.c_str(), path,
                 std::strerror(errno));
    ok = false;
  }
  if (!ok) {
    std::fprintf(stderr, "failed to write %s\n", path);
    std::remove(tmp.c_str());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  Converter enc("CP932", "UTF-16LE");
  Converter dec("UTF-16LE", "CP932");
  for (const Converter* c : {&enc, &dec}) {
    if (!c->Ok()) {
      std::fprintf(stderr, "gen_cp932_tables: iconv_open(%s) failed: %s\n", c->Name().c_str(),
                   std::strerror(c->OpenErrno()));
      return 1;
    }
  }
  Tables t;
  if (!BuildEncoder(enc, t) || !BuildDecoder(dec, t) || !SanityCheck(t)) {
    std::fprintf(stderr, "gen_cp932_tables: the iconv CP932 converter is not usable\n");
    return 1;
  }
  return WriteOutput(argv[1], t) ? 0 : 1;
}
