// String: immutable text of 16-bit units in one reference-counted block, shared by
// copies. Not a collected object and not thread-safe: a string belongs to the thread
// that made it. Split/Join take and give Array<String> (include runtime/array.h).
#pragma once

#include <cstdio>
#include <cstddef>
#include <compare>
#include <functional>
#include <string>
#include <string_view>

template <class T> class Array;

using Char = char16_t;  // one unit; surrogates are carried as ordinary units

// The bounds of a slice of a sequence of `len` elements, as strings and arrays take
// them: a negative bound counts from the end, and both are clamped to 0..len (a `to`
// still below `from` afterwards means an empty slice).
inline void VoClampSlice(int len, int& from, int& to) {
  if (from < 0) {
    from += len;
    if (from < 0) from = 0;
  } else if (from > len) {
    from = len;
  }
  if (to < 0) {
    to += len;
  } else if (to > len) {
    to = len;
  }
}

class String {
 public:
  // One block: the header followed by `length` units (not terminated).
  struct Rep {
    int refs;
    int length;
    Char* data() { return reinterpret_cast<Char*>(this + 1); }
    const Char* data() const { return reinterpret_cast<const Char*>(this + 1); }
    void retain() {
      if (this != &nullRep) ++refs;
    }
    // Frees the block when this was the last reference; nullRep is never freed.
    void release();
    static Rep* alloc(int length);  // refs 1, units uninitialised; length > 0
  };
  // The shared empty storage. Its count is left alone, so empty strings can be made
  // on any thread and at constant-initialisation time.
  static constinit Rep nullRep;

  constexpr String() noexcept : rep_(&nullRep) {}
  String(const String& s) noexcept : rep_(s.rep_) { rep_->retain(); }
  String(String&& s) noexcept : rep_(s.rep_) { s.rep_ = &nullRep; }
  ~String() { rep_->release(); }
  String& operator=(const String& s) noexcept;
  String& operator=(String&& s) noexcept;

  String(const Char* units, int n);  // copies n units
  String(const char* text);          // bytes to the first 0, each sign-extended to a unit
  String(const char16_t* text);      // units to the first 0 (u"..." literals)
  explicit String(int value);        // "%i"
  explicit String(float value);      // shortest decimal that reads back the same, always with
                                     // a fraction or exponent ("60.0", "0.25", "1e+20")
  explicit String(double value) : String(static_cast<float>(value)) {}
  static String FromChar(int unit);  // one-unit string
  static String FromUtf8(std::string_view bytes);  // decoded like a UTF-8 text file
  static String Load(FILE* file);    // whole file: UTF-16 with a byte-order mark, UTF-8, or 8-bit

  int Length() const { return rep_->length; }
  int operator[](int i) const { return rep_->data()[i]; }  // unchecked
  const Char* Data() const { return rep_->data(); }
  const Char* begin() const { return rep_->data(); }
  const Char* end() const { return rep_->data() + rep_->length; }
  bool IsEmpty() const { return rep_->length == 0; }
  const Rep* GetRep() const { return rep_; }  // identity of the storage (sharing checks)

  friend String operator+(const String& a, const String& b);
  String& operator+=(const String& b) { return *this = *this + b; }
  friend bool operator==(const String& a, const String& b);
  friend std::strong_ordering operator<=>(const String& a, const String& b);
  int Compare(const String& b) const;  // <0, 0, >0 by units

  String Slice(int from) const { return Slice(from, Length()); }
  String Slice(int from, int to) const;
  int Find(const String& sub, int start = 0) const;
  int FindLast(const String& sub) const;
  int FindLast(const String& sub, int start) const;  // last occurrence at or before start
  bool Contains(const String& sub) const { return Find(sub) != -1; }
  bool StartsWith(const String& prefix) const;
  bool EndsWith(const String& suffix) const;
  Array<String> Split(const String& separator) const;
  String Join(const Array<String>& pieces) const;
  String Replace(const String& find, const String& replacement) const;
  String Trim() const;  // without leading and trailing units <= ' '
  int ToInt() const;    // like atoi on the first 63 units' low bytes; 0 without digits
  float ToFloat() const;  // like atof on the first 63 units' low bytes; 0 without digits
  String ToLower() const;
  String ToUpper() const;

  // Conversions for the platform and for C++ callers.
  std::string ToNarrow() const;   // each unit's low 8 bits
  std::wstring ToWide() const;    // one wchar_t per unit (file names)
  std::string ToUtf8() const;     // one to three bytes per unit
  void AppendUtf8(std::string& out) const;  // ToUtf8 into a reused buffer

 private:
  explicit String(Rep* rep) noexcept : rep_(rep) {}
  Rep* rep_;
};

template <>
struct std::hash<String> {
  size_t operator()(const String& s) const noexcept {
    return std::hash<std::u16string_view>()(std::u16string_view(s.Data(), static_cast<size_t>(s.Length())));
  }
};
