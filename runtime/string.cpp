// String storage, construction, operations and conversions, and the decoding of text
// files (UTF-16 with a byte-order mark, UTF-8, or 8-bit as a fallback).
#include "runtime/string.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwctype>  // towlower/towupper: the platform's case mapping
#include <vector>

#include "runtime/array.h"

// Implements the string type as a pointer to a counted block of 16-bit units, plus the ways text
// gets in and out of it. Constructors, decoders and operations work out a final length, allocate
// one block of that size and fill it before handing it out. Empty results use the shared static
// block defined here, because the allocator refuses length zero. Searching methods build on one
// forward search, and file loading picks a decoder from the first bytes. Sizes are checked before
// allocation, and failures there end the process instead of returning an error.
constinit String::Rep String::nullRep{1, 0};

namespace {

constexpr size_t kLoadBlock = 4096;  // file reads, in bytes
constexpr int kNumberPrefix = 63;    // units read by ToInt / ToFloat

// Does not return, so callers need no failure path after a check. The flush comes first because
// abort need not write out buffered output.
[[noreturn]] void string_fatal(const char* what) {
  std::fprintf(stderr, "string: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// The first 63 units' low bytes, zero-terminated, for the C number parsers.
struct NumberText {
  // The extra char holds the terminating zero when all 63 units are used.
  char text[kNumberPrefix + 1];
  explicit NumberText(const String& s) {
    const int n = s.Length() < kNumberPrefix ? s.Length() : kNumberPrefix;
    for (int i = 0; i < n; ++i) text[i] = static_cast<char>(s[i] & 0xff);
    text[n] = 0;
  }
};

// Decodes UTF-8 (one to three bytes per unit). On any malformed or cut sequence the
// whole input is taken as 8-bit text instead, one unit per byte.
String decode_utf8(const unsigned char* p, size_t n) {
  if (n == 0) return String();
  if (n > static_cast<size_t>(INT_MAX / 2)) string_fatal("text too large");
  std::vector<Char> units;
  // Every unit consumes at least one byte, so n is an upper bound and the vector does not grow
  // while decoding.
  units.reserve(n);
  size_t i = 0;
  bool ok = true;
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      units.push_back(static_cast<Char>(c));
      i += 1;
    } else if ((c & 0xe0) == 0xc0) {
      // The bounds test must come before the look at the next byte, as a sequence may be cut off
      // by the end of input. Example: c3 a9 gives 3 << 6 | 0x29 = 0xe9.
      if (i + 1 >= n || (p[i + 1] & 0xc0) != 0x80) {
        ok = false;
        break;
      }
      units.push_back(static_cast<Char>((c & 0x1f) << 6 | (p[i + 1] & 0x3f)));
      i += 2;
    } else if ((c & 0xf0) == 0xe0) {
      if (i + 2 >= n || (p[i + 1] & 0xc0) != 0x80 || (p[i + 2] & 0xc0) != 0x80) {
        ok = false;
        break;
      }
      units.push_back(static_cast<Char>((c & 0x0f) << 12 | (p[i + 1] & 0x3f) << 6 | (p[i + 2] & 0x3f)));
      i += 3;
    } else {
      // Reached by a stray continuation byte (0x80 to 0xbf) and by lead bytes from 0xf0 up, so a
      // single four-byte sequence sends the whole text to the 8-bit fallback.
      ok = false;
      break;
    }
  }
  if (!ok) {
    // Units decoded so far are thrown away: the vector is set to one unit per byte and filled
    // again from the first byte.
    units.resize(n);
    for (size_t k = 0; k < n; ++k) units[k] = p[k];
  }
  return String(units.data(), static_cast<int>(units.size()));
}

}  // namespace

// ---- storage -----------------------------------------------------------------------

String::Rep* String::Rep::alloc(int length) {
  // The limit keeps the header plus two bytes per unit within an int. Zero is rejected too, so
  // callers must return the empty string before they get here.
  if (length <= 0 || length > (INT_MAX - static_cast<int>(sizeof(Rep))) / 2) string_fatal("bad length");
  Rep* r = static_cast<Rep*>(std::malloc(sizeof(Rep) + sizeof(Char) * static_cast<size_t>(length)));
  if (!r) string_fatal("out of memory");
  // The count starts at 1 for the caller's own reference; the units are left uninitialised and
  // must all be written.
  r->refs = 1;
  r->length = length;
  return r;
}

void String::Rep::release() {
  // The shared empty block is static and must never reach free, so it is ruled out before its
  // count is looked at.
  if (this == &nullRep) return;
  if (refs == 1) {
    std::free(this);
  } else {
    --refs;
  }
}

String& String::operator=(const String& s) noexcept {
  // Taking the new reference before dropping the old one matters when both sides share a block:
  // releasing first could free it at a count of 1 and leave rep_ pointing at freed memory.
  s.rep_->retain();
  rep_->release();
  rep_ = s.rep_;
  return *this;
}

String& String::operator=(String&& s) noexcept {
  // Without this test a self-move would release the string's own block and end up empty. Otherwise
  // the source is left as a valid empty string.
  if (this != &s) {
    rep_->release();
    rep_ = s.rep_;
    s.rep_ = &nullRep;
  }
  return *this;
}

// ---- construction ------------------------------------------------------------------

String::String(const Char* units, int n) : rep_(&nullRep) {
  if (n <= 0) return;
  rep_ = Rep::alloc(n);
  std::memcpy(rep_->data(), units, sizeof(Char) * static_cast<size_t>(n));
}

String::String(const char* text) : rep_(&nullRep) {
  const size_t n = text ? std::strlen(text) : 0;
  if (n == 0) return;
  if (n > static_cast<size_t>(INT_MAX / 2)) string_fatal("text too large");
  rep_ = Rep::alloc(static_cast<int>(n));
  Char* d = rep_->data();
  // Bytes from 0x80 up are sign-extended: 0xe9 becomes unit 0xffe9, whereas the 8-bit fallback of
  // decode_utf8 gives 0x00e9. ToNarrow keeps the low byte and so returns 0xe9 for both.
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<Char>(static_cast<int16_t>(static_cast<signed char>(text[i])));
}

String::String(const char16_t* text) : rep_(&nullRep) {
  if (!text) return;
  int n = 0;
  while (text[n]) ++n;
  if (n == 0) return;
  rep_ = Rep::alloc(n);
  std::memcpy(rep_->data(), text, sizeof(Char) * static_cast<size_t>(n));
}

String::String(int value) : rep_(&nullRep) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%i", value);
  *this = String(buf);
}

String::String(float value) : rep_(&nullRep) {
  char buf[64];
  // Writes the shortest text that reads back as the same float. The three bytes held back leave
  // room for ".0" and the final zero.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 3, value);
  if (ec != std::errc()) end = buf + std::snprintf(buf, sizeof buf - 3, "%g", static_cast<double>(value));
  // Integral values still read as floats: "60" becomes "60.0". "inf" and "nan" stay.
  bool plain = true;
  for (char* c = buf; c < end; ++c) {
    // An exponent also counts as not plain: 100000 is written "1e+05" and gets no ".0" suffix.
    if (*c == '.' || *c == 'e' || *c == 'n' || *c == 'i') plain = false;
  }
  if (plain) {
    *end++ = '.';
    *end++ = '0';
  }
  *end = 0;
  *this = String(buf);
}

String String::FromChar(int unit) {
  const Char c = static_cast<Char>(unit);
  return String(&c, 1);
}

// A leading byte-order mark is not skipped here, unlike in Load; ef bb bf decodes to the unit
// 0xfeff.
String String::FromUtf8(std::string_view bytes) {
  return decode_utf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Reads from the current position and leaves the file open for the caller.
String String::Load(FILE* file) {
  std::vector<unsigned char> bytes;
  for (;;) {
    const size_t at = bytes.size();
    bytes.resize(at + kLoadBlock);
    const size_t got = std::fread(bytes.data() + at, 1, kLoadBlock, file);
    bytes.resize(at + got);
    // A short read means end of file or a read error; both end the loop, and whatever was read is
    // decoded. A size that is an exact multiple of 4096 takes one more read, which returns 0.
    if (got < kLoadBlock) break;
  }
  const size_t n = bytes.size();
  const unsigned char* p = bytes.data();
  if (n >= 2 && ((p[0] == 0xfe && p[1] == 0xff) || (p[0] == 0xff && p[1] == 0xfe))) {
    const bool big_endian = p[0] == 0xfe;
    const size_t count = (n - 2) / 2;  // an odd trailing byte is ignored
    if (count == 0) return String();
    if (count > static_cast<size_t>(INT_MAX / 2)) string_fatal("text too large");
    std::vector<Char> units(count);
    for (size_t i = 0; i < count; ++i) {
      const unsigned a = p[2 + 2 * i], b = p[3 + 2 * i];
      // Both orders give the same unit: after fe ff the bytes 00 41 make 0x0041, and after ff fe
      // the bytes 41 00 do.
      units[i] = static_cast<Char>(big_endian ? a << 8 | b : b << 8 | a);
    }
    return String(units.data(), static_cast<int>(count));
  }
  size_t skip = 0;
  if (n > 2 && p[0] == 239 && p[1] == 187 && p[2] == 191) skip = 3;
  return decode_utf8(p + skip, n - skip);
}

// ---- operations ----------------------------------------------------------------------

String operator+(const String& a, const String& b) {
  if (a.Length() == 0) return b;
  if (b.Length() == 0) return a;
  const int la = a.Length(), lb = b.Length();
  // Written as a subtraction so that the test itself cannot overflow. The early returns above
  // ensure that both lengths are positive.
  if (la > INT_MAX / 2 - lb) string_fatal("text too large");
  String::Rep* r = String::Rep::alloc(la + lb);
  std::memcpy(r->data(), a.Data(), sizeof(Char) * static_cast<size_t>(la));
  std::memcpy(r->data() + la, b.Data(), sizeof(Char) * static_cast<size_t>(lb));
  return String(r);
}

bool operator==(const String& a, const String& b) {
  if (a.rep_ == b.rep_) return true;
  return a.Length() == b.Length() &&
         std::memcmp(a.Data(), b.Data(), sizeof(Char) * static_cast<size_t>(a.Length())) == 0;
}

// Orders by unit value, without regard to locale. The first difference decides, and otherwise the
// shorter string sorts first: "ab" against "abc" gives 2 - 3 = -1.
int String::Compare(const String& b) const {
  const int n = Length() < b.Length() ? Length() : b.Length();
  const Char* x = Data();
  const Char* y = b.Data();
  for (int i = 0; i < n; ++i) {
    if (x[i] != y[i]) return static_cast<int>(x[i]) - static_cast<int>(y[i]);
  }
  return Length() - b.Length();
}

std::strong_ordering operator<=>(const String& a, const String& b) { return a.Compare(b) <=> 0; }

String String::Slice(int from, int to) const {
  const int len = Length();
  VoClampSlice(len, from, to);
  if (to <= from) return String();
  if (from == 0 && to == len) return *this;
  return String(Data() + from, to - from);
}

int String::Find(const String& sub, int start) const {
  if (start < 0) start = 0;
  const int len = Length(), n = sub.Length();
  // An empty search text matches at any start up to and including the end: in "abc", start 3 gives
  // 3 and start 4 gives -1.
  if (n == 0) return start <= len ? start : -1;
  const Char* d = Data();
  const Char* s = sub.Data();
  for (int i = start; i <= len - n; ++i) {
    if (d[i] == s[0] && std::memcmp(d + i, s, sizeof(Char) * static_cast<size_t>(n)) == 0) return i;
  }
  return -1;
}

int String::FindLast(const String& sub) const { return FindLast(sub, Length()); }

int String::FindLast(const String& sub, int start) const {
  const int n = sub.Length();
  int i = Length() - n;
  // start limits where a match may begin, not where it ends. Looking for "ab" in "abab" with start
  // 1 tries 1, then finds 0. A negative start finds nothing.
  if (start < i) i = start;
  const Char* d = Data();
  for (; i >= 0; --i) {
    if (std::memcmp(d + i, sub.Data(), sizeof(Char) * static_cast<size_t>(n)) == 0) return i;
  }
  return -1;
}

bool String::StartsWith(const String& prefix) const {
  const int n = prefix.Length();
  return Length() >= n && std::memcmp(Data(), prefix.Data(), sizeof(Char) * static_cast<size_t>(n)) == 0;
}

bool String::EndsWith(const String& suffix) const {
  const int n = suffix.Length();
  return Length() >= n &&
         std::memcmp(Data() + Length() - n, suffix.Data(), sizeof(Char) * static_cast<size_t>(n)) == 0;
}

Array<String> String::Split(const String& separator) const {
  const int len = Length(), n = separator.Length();
  // An empty separator yields one string per unit, and an empty array for an empty string. It must
  // be handled apart, since the loops below advance by n and would not move on.
  if (n == 0) {
    Array<String> units(len);
    for (int i = 0; i < len; ++i) units[i] = String(Data() + i, 1);
    return units;
  }
  int count = 0;
  // The first pass only counts, to size the array; the second must search in exactly the same way
  // so that k ends at count. "a,,b" split at "," has two matches and gives "a", "" and "b".
  for (int i = Find(separator, 0); i != -1; i = Find(separator, i + n)) ++count;
  Array<String> pieces(count + 1);
  if (count == 0) {
    pieces[0] = *this;
    return pieces;
  }
  int begin = 0, k = 0;
  for (int i = Find(separator, 0); i != -1; i = Find(separator, i + n)) {
    pieces[k++] = Slice(begin, i);
    begin = i + n;
  }
  pieces[k] = Slice(begin);
  return pieces;
}

// This string is the separator. ", " joining "a", "b" and "c" needs 2 * 2 + 3 = 7 units; the sum
// is kept in 64 bits so that it can be checked before it is narrowed.
String String::Join(const Array<String>& pieces) const {
  const int count = pieces.Length();
  if (count == 0) return String();
  if (count == 1) return pieces[0];
  int64_t total = static_cast<int64_t>(Length()) * (count - 1);
  for (const String& p : pieces) total += p.Length();
  if (total == 0) return String();
  if (total > INT_MAX / 2) string_fatal("text too large");
  Rep* r = Rep::alloc(static_cast<int>(total));
  Char* out = r->data();
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      std::memcpy(out, Data(), sizeof(Char) * static_cast<size_t>(Length()));
      out += Length();
    }
    std::memcpy(out, pieces[i].Data(), sizeof(Char) * static_cast<size_t>(pieces[i].Length()));
    out += pieces[i].Length();
  }
  return String(r);
}

String String::Replace(const String& find, const String& replacement) const {
  const int n = find.Length();
  if (n == 0) return *this;  // nothing sensible to replace
  int count = 0;
  for (int i = Find(find, 0); i != -1; i = Find(find, i + n)) ++count;
  if (count == 0) return *this;
  // Replacing "an" by "o" in "banana" finds 2 matches, so 6 + 2 * (1 - 2) = 4 units, "booa".
  // Searching continues in the original text, so inserted text is never matched again.
  const int64_t total = Length() + static_cast<int64_t>(count) * (replacement.Length() - n);
  if (total == 0) return String();
  if (total > INT_MAX / 2) string_fatal("text too large");
  Rep* r = Rep::alloc(static_cast<int>(total));
  Char* out = r->data();
  int begin = 0;
  for (int i = Find(find, 0); i != -1; i = Find(find, i + n)) {
    std::memcpy(out, Data() + begin, sizeof(Char) * static_cast<size_t>(i - begin));
    out += i - begin;
    std::memcpy(out, replacement.Data(), sizeof(Char) * static_cast<size_t>(replacement.Length()));
    out += replacement.Length();
    begin = i + n;
  }
  std::memcpy(out, Data() + begin, sizeof(Char) * static_cast<size_t>(Length() - begin));
  return String(r);
}

// Strips units 0 to 32 from both ends, which covers tabs, line breaks and other control
// characters; a no-break space (0xa0) stays. In an all-blank string from meets to and the slice is
// empty.
String String::Trim() const {
  int from = 0, to = Length();
  while (from < to && (*this)[from] <= ' ') ++from;
  while (to > from && (*this)[to - 1] <= ' ') --to;
  return Slice(from, to);
}

// Leading white space is skipped and parsing stops at the first unit that does not fit: "12px"
// gives 12, and text without a leading number gives 0.
int String::ToInt() const {
  NumberText t(*this);
  return static_cast<int>(std::strtol(t.text, nullptr, 10));
}

float String::ToFloat() const {
  NumberText t(*this);
  // Besides decimals this accepts exponents, "inf" and "nan", and the decimal point follows the
  // current C locale.
  return std::strtof(t.text, nullptr);
}

namespace {
template <class Map>
String map_units(const String& s, Map map) {
  const int len = s.Length();
  int first = 0;
  while (first < len && map(s[first]) == s[first]) ++first;
  // Text that is already in the wanted case is returned without building a new buffer. Otherwise
  // mapping starts at the first unit that changes, and the length stays the same.
  if (first == len) return s;
  std::vector<Char> units(s.begin(), s.end());
  for (int i = first; i < len; ++i) units[i] = static_cast<Char>(map(units[i]));
  return String(units.data(), len);
}
}  // namespace

String String::ToLower() const {
  // The mapping follows the C locale in force. Narrowing the result to a unit keeps the comparison
  // in map_units between like values.
  return map_units(*this, [](int c) { return static_cast<int>(static_cast<Char>(std::towlower(static_cast<wint_t>(c)))); });
}

String String::ToUpper() const {
  return map_units(*this, [](int c) { return static_cast<int>(static_cast<Char>(std::towupper(static_cast<wint_t>(c)))); });
}

// ---- conversions -------------------------------------------------------------------

std::string String::ToNarrow() const {
  std::string out(static_cast<size_t>(Length()), '\0');
  // Only the low byte survives, so 0x20ac becomes 0xac.
  for (int i = 0; i < Length(); ++i) out[static_cast<size_t>(i)] = static_cast<char>((*this)[i] & 0xff);
  return out;
}

std::wstring String::ToWide() const { return std::wstring(begin(), end()); }

// Adds to whatever out already holds. Each unit is encoded on its own: 0xe9 gives c3 a9 and 0x20ac
// gives e2 82 ac, forms that decode_utf8 reads back.
void String::AppendUtf8(std::string& out) const {
  for (Char u : *this) {
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xc0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    } else {
      out.push_back(static_cast<char>(0xe0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    }
  }
}

std::string String::ToUtf8() const {
  std::string out;
  // Three bytes per unit is the worst case, so appending does not have to reallocate.
  out.reserve(static_cast<size_t>(Length()) * 3);
  AppendUtf8(out);
  return out;
}
