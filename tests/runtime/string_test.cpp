// String operations (with their storage sharing), number conversions, UTF-8 and the
// decoding of text files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "runtime/array.h"
#include "runtime/string.h"

namespace {

std::string u8(const String& s) { return s.ToUtf8(); }

std::vector<std::string> pieces(const Array<String>& a) {
  std::vector<std::string> out;
  for (const String& s : a) out.push_back(u8(s));
  return out;
}

TEST(StringOps, TableOfOperations) {
  const String abcdef("abcdef");
  struct Case {
    const char* what;
    String got;
    const char* want;
  };
  const Case cases[] = {
      {"slice -3", abcdef.Slice(-3), "def"},
      {"slice 2,-1", abcdef.Slice(2, -1), "cde"},
      {"slice 4,2", abcdef.Slice(4, 2), ""},
      {"slice -10,2 clamps", abcdef.Slice(-10, 2), "ab"},
      {"slice 3,99 clamps", abcdef.Slice(3, 99), "def"},
      {"slice 9 past end", abcdef.Slice(9), ""},
      {"slice -1,-10", abcdef.Slice(-1, -10), ""},
      {"concat", String("ab") + String("cd"), "abcd"},
      {"replace aa->b in aaa", String("aaa").Replace("aa", "b"), "ba"},
      {"replace grows", String("a-b-c").Replace("-", "--"), "a--b--c"},
      {"replace to empty", String("xx").Replace("x", ""), ""},
      {"replace empty find", String("abc").Replace("", "z"), "abc"},
      {"join", String(", ").Join(Array<String>{"a", "b", "c"}), "a, b, c"},
      {"join empty array", String(",").Join(Array<String>()), ""},
      {"join empties", String("").Join(Array<String>{"", ""}), ""},
      {"lower", String("MiXeD 1").ToLower(), "mixed 1"},
      {"upper", String("MiXeD 1").ToUpper(), "MIXED 1"},
      {"trim", String(" \t x y \n").Trim(), "x y"},
      {"int", String(-42), "-42"},
      {"int min", String(INT32_MIN), "-2147483648"},
      {"float integral", String(60.0f), "60.0"},
      {"float fraction", String(0.25f), "0.25"},
      {"float shortest", String(0.1f), "0.1"},
      {"float negative", String(-1.5f), "-1.5"},
      {"float large", String(1e20f), "1e+20"},
  };
  for (const Case& c : cases) EXPECT_EQ(u8(c.got), c.want) << c.what;
}

TEST(StringOps, SearchTable) {
  const String s("abcabc");
  struct Case {
    const char* what;
    int got, want;
  };
  const Case cases[] = {
      {"find", s.Find("bc"), 1},
      {"find from", s.Find("bc", 2), 4},
      {"find negative start", s.Find("a", -5), 0},
      {"find missing", s.Find("x"), -1},
      {"find too long", String("ab").Find("abc"), -1},
      {"find empty at start", s.Find("", 3), 3},
      {"find empty at end", s.Find("", 6), 6},
      {"find empty past end", s.Find("", 7), -1},
      {"find last", s.FindLast("abc"), 3},
      {"find last missing", s.FindLast("cb"), -1},
      {"find last before", s.FindLast("abc", 2), 0},
      {"starts", s.StartsWith("abca"), 1},
      {"starts longer", String("ab").StartsWith("abc"), 0},
      {"ends", s.EndsWith("cabc"), 1},
      {"ends no", s.EndsWith("ab"), 0},
      {"ends empty", s.EndsWith(""), 1},
      {"compare less", String("ab") < String("abc"), 1},
      {"compare units", String("b") > String("abc"), 1},
      {"equal", String("abc") == "abc", 1},
      {"not equal same length", String("abc") == "abd", 0},
      {"8-bit text sign-extends", String("\xe9")[0], 0xffe9},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(StringOps, ToIntAndToFloatParseLikeTheCLibrary) {
  struct Case {
    const char* text;
    int want;
  };
  const Case cases[] = {{" 42x", 42}, {"abc", 0}, {"-7", -7}, {"+12", 12}, {"", 0}, {"\t\n 9", 9}, {"1 2", 1}};
  for (const Case& c : cases) EXPECT_EQ(String(c.text).ToInt(), c.want) << c.text;
  // Only the first 63 units are read: a number starting later is not seen.
  EXPECT_EQ((String(std::string(63, ' ').c_str()) + "5").ToInt(), 0);
  EXPECT_EQ((String(std::string(62, ' ').c_str()) + "5").ToInt(), 5);
  EXPECT_FLOAT_EQ(String("2.5e1z").ToFloat(), 25.0f);
  EXPECT_FLOAT_EQ(String(0.3f).ToFloat(), 0.3f) << "a formatted float reads back the same";
}

TEST(StringOps, SplitTable) {
  struct Case {
    const char* text;
    const char* sep;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"a,,b,", ",", {"a", "", "b", ""}},
      {"", ",", {""}},
      {"xyz", "", {"x", "y", "z"}},
      {",a", ",", {"", "a"}},
      {"a<>b<>c", "<>", {"a", "b", "c"}},
      {"aaa", "aa", {"", "a"}},
      {"plain", "|", {"plain"}},
  };
  for (const Case& c : cases) EXPECT_EQ(pieces(String(c.text).Split(c.sep)), c.want) << c.text;
  EXPECT_EQ(String("").Split("").Length(), 0);
}

TEST(StringOps, ResultsEqualToAnOperandShareItsStorageAndEmptyResultsUseNullRep) {
  const String s("shared");
  const String empty;
  EXPECT_EQ(empty.GetRep(), &String::nullRep);
  EXPECT_EQ((s + empty).GetRep(), s.GetRep());
  EXPECT_EQ((empty + s).GetRep(), s.GetRep());
  EXPECT_EQ(s.Slice(0).GetRep(), s.GetRep());
  EXPECT_EQ(s.Slice(-100, 100).GetRep(), s.GetRep());
  EXPECT_EQ(s.Replace("x", "y").GetRep(), s.GetRep());
  EXPECT_EQ(s.ToLower().GetRep(), s.GetRep());
  EXPECT_EQ(s.Split(",")[0].GetRep(), s.GetRep());
  EXPECT_EQ(String(",").Join(Array<String>{s}).GetRep(), s.GetRep());
  for (const String& r : {s.Slice(3, 3), String("x").Replace("x", ""), String(""), String(static_cast<const Char*>(nullptr), 0),
                          String(",").Join(Array<String>()), s.Slice(9)}) {
    EXPECT_EQ(r.GetRep(), &String::nullRep);
  }
  // Counts follow the copies; releasing one copy leaves the text intact.
  const String fresh = s + "!";
  String copy = fresh;
  String moved = std::move(copy);
  EXPECT_EQ(fresh.GetRep()->refs, 2);
  EXPECT_EQ(copy.GetRep(), &String::nullRep);
  moved = String("other");
  EXPECT_EQ(fresh.GetRep()->refs, 1);
  EXPECT_EQ(u8(fresh), "shared!");
}

TEST(StringOps, Utf8AndWideConversions) {
  const Char units[] = {u'A', 0xe9, 0x20ac, 0xd83d};
  const String s(units, 4);
  EXPECT_EQ(s.ToUtf8(), "A\xc3\xa9\xe2\x82\xac\xed\xa0\xbd") << "a lone surrogate is its own 3-byte sequence";
  EXPECT_EQ(String::FromUtf8(s.ToUtf8()), s);
  EXPECT_EQ(s.ToWide(), std::wstring({L'A', wchar_t(0xe9), wchar_t(0x20ac), wchar_t(0xd83d)}));
  EXPECT_EQ(s.ToNarrow(), std::string("A\xe9\xac\x3d"));
  EXPECT_EQ(String::FromUtf8("A\xe9" "B"), String("A") + String::FromChar(0xe9) + "B") << "invalid: taken as 8-bit";
}

TEST(StringLoad, DecodesByteOrderMarksUtf8AndFallsBackTo8Bit) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::vector<Char> want;
  };
  const Case cases[] = {
      {"utf-8 with mark", {239, 187, 191, 65}, {u'A'}},
      {"utf-16 le", {0xff, 0xfe, 0x41, 0x00}, {u'A'}},
      {"utf-16 be, odd byte ignored", {0xfe, 0xff, 0x00, 0x41, 0x00}, {u'A'}},
      {"invalid utf-8", {0x41, 0xe9, 0x42}, {0x41, 0xe9, 0x42}},
      {"mark then invalid", {239, 187, 191, 233}, {0xe9}},
      {"two and three bytes", {0xc3, 0xa9, 0xe2, 0x82, 0xac}, {0xe9, 0x20ac}},
      {"cut sequence", {0x41, 0xc3}, {0x41, 0xc3}},
      {"four-byte lead", {0xf0, 0x9f, 0x98, 0x80}, {0xf0, 0x9f, 0x98, 0x80}},
      {"empty", {}, {}},
      {"only le mark", {0xff, 0xfe}, {}},
      {"only utf-8 mark", {239, 187, 191}, {}},
  };
  for (const Case& c : cases) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::rewind(f);
    const String s = String::Load(f);
    std::fclose(f);
    EXPECT_EQ(std::vector<Char>(s.begin(), s.end()), c.want) << c.what;
    if (c.want.empty()) {
      EXPECT_EQ(s.GetRep(), &String::nullRep) << c.what;
    }
  }
}

TEST(StringLoad, ReadsFilesLongerThanOneBlock) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::string text(4096 * 2, 'x');  // exactly two blocks: the third read returns 0
  text += "\xc3\xa9";
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  const String s = String::Load(f);
  std::fclose(f);
  ASSERT_EQ(s.Length(), 4096 * 2 + 1);
  EXPECT_EQ(s[4096 * 2], 0xe9);
}

}  // namespace
