// Byte buffers: clamped copies, the two string encodings and their edge cases, and
// loading a file through the host, on the main thread and on a worker.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/headless_game.h"
#include "net/data_buffer.h"
#include "net/thread.h"

namespace {

// Runs c_DataBuffer through tables of small cases and compares exact bytes and UTF-16 units. A
// list of integers becomes a buffer, one operation acts on it, and the contents come back as
// values from 0 to 255, so expectations read the same as inputs. The later tests cover allocation
// and loading: a fixture writes a three-byte file, which is loaded on the test thread or by
// LoadThread. The threaded case must see the worker stopped before it reads the thread's result or
// the buffer.
c_DataBuffer* Buffer(const std::vector<int>& bytes) {
  c_DataBuffer* b = (new c_DataBuffer)->m_new(static_cast<int>(bytes.size()), false);
  for (size_t i = 0; i < bytes.size(); ++i) b->m_data[i] = static_cast<signed char>(bytes[i]);
  return b;
}

std::vector<int> Bytes(c_DataBuffer* b) {
  std::vector<int> v;
  // The mask undoes sign extension: a stored 0xff reads as -1, and -1 & 0xff is 255 again. Without
  // it, bytes above 0x7f would never match the expected lists.
  for (int i = 0; i < b->m_length; ++i) v.push_back(b->m_data[i] & 0xff);
  return v;
}

// The length is passed explicitly, so the copy needs no terminator and keeps zero units inside the
// text.
std::u16string Units(const String& s) { return std::u16string(s.Data(), static_cast<size_t>(s.Length())); }

// One case: a buffer before, an operation on it, the buffer after and the result
// (a count, or the units of a decoded text).
struct BufferCase {
  const char* name;
  std::vector<int> before;
  // The runner presets count to 0 and text to empty, so an operation that leaves one of them alone
  // must expect that default.
  std::function<void(c_DataBuffer*, int& count, std::u16string& text)> op;
  std::vector<int> after;
  int count;
  std::u16string text;
};

TEST(DataBuffer, CopiesAndEncodings) {
  const std::vector<int> z5{0, 0, 0, 0, 0};
  // The four trailing zeros are the room a ten-byte copy to offset 4 needs: 4 + 10 = 14. Copied
  // first to last, that overlap would overwrite the 5 at offset 4 before it was read, and the
  // output would just repeat 1 2 3 4.
  const std::vector<int> seq{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0};
  // A poke returns the encoded length, not the number of bytes stored: U+20AC encodes as E2 82 AC,
  // so at offset 1 of a two-byte buffer only E2 lands but the result is 3. For a copy both ends
  // limit the count: from offset 2 to offset 4 of six bytes, four remain to read but only two
  // places to write, so two bytes move.
  const BufferCase cases[] = {
      {"ascii poke at length-2 writes 2 bytes, returns 5", z5,
       [](c_DataBuffer* b, int& n, std::u16string&) { n = b->p_PokeString(b->m_length - 2, String("hello"), String("ascii")); },
       {0, 0, 0, 'h', 'e'}, 5, u""},
      {"utf8 poke of U+00E9", z5,
       [](c_DataBuffer* b, int& n, std::u16string&) { n = b->p_PokeString(0, String(u"\u00e9"), String("utf8")); },
       {0xc3, 0xa9, 0, 0, 0}, 2, u""},
      {"utf8 poke past the end returns the full length", {0, 0},
       [](c_DataBuffer* b, int& n, std::u16string&) { n = b->p_PokeString(1, String(u"\u20ac"), String("utf8")); },
       {0, 0xe2}, 3, u""},
      {"utf8 read of C3 A9", {0xc3, 0xa9},
       [](c_DataBuffer* b, int& n, std::u16string& t) { t = Units(b->p_PeekString2(0, String("utf8"))), n = 0; },
       {0xc3, 0xa9}, 0, u"\u00e9"},
      {"utf8 read of three bytes", {0xe2, 0x82, 0xac, 'x'},
       [](c_DataBuffer* b, int& n, std::u16string& t) { t = Units(b->p_PeekString(0, 4, String("utf8"))), n = 0; },
       {0xe2, 0x82, 0xac, 'x'}, 0, u"\u20acx"},
      {"peek of FF is -1", {0xff},
       [](c_DataBuffer* b, int& n, std::u16string&) { n = b->p_PeekBytes2(0, 1)[0]; },
       {0xff}, -1, u""},
      {"ascii read of FF is character 255", {0xff},
       [](c_DataBuffer* b, int& n, std::u16string& t) { t = Units(b->p_PeekString2(0, String("ascii"))), n = 0; },
       {0xff}, 0, u"\u00ff"},
      {"copy within one buffer moving up (last to first)", seq,
       [](c_DataBuffer* b, int& n, std::u16string&) { b->p_CopyBytes(0, b, 4, 10), n = 0; },
       {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, u""},
      {"copy within one buffer moving down (first to last)", {0, 0, 1, 2, 3, 4, 5},
       [](c_DataBuffer* b, int& n, std::u16string&) { b->p_CopyBytes(2, b, 0, 5), n = 0; },
       {1, 2, 3, 4, 5, 4, 5}, 0, u""},
      {"copy count cut to what remains of the source", {1, 2, 3, 4, 0, 0},
       [](c_DataBuffer* b, int& n, std::u16string&) { b->p_CopyBytes(2, b, 4, 100), n = 0; },
       {1, 2, 3, 4, 3, 4}, 0, u""},
      {"copy count 0 moves nothing", {1, 2, 3},
       [](c_DataBuffer* b, int& n, std::u16string&) { b->p_CopyBytes(0, b, 1, 0), n = 0; },
       {1, 2, 3}, 0, u""},
      {"peek count cut to the end", {1, 2, 3, 4},
       [](c_DataBuffer* b, int& n, std::u16string&) { n = b->p_PeekBytes2(1, 50).Length(); },
       {1, 2, 3, 4}, 3, u""},
      {"peek outside the buffer gives nothing", {1, 2, 3, 4},
       [](c_DataBuffer* b, int& n, std::u16string&) { n = b->p_PeekBytes2(9, 2).Length() + b->p_PeekBytes2(-1, 2).Length(); },
       {1, 2, 3, 4}, 0, u""},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.name);
    c_DataBuffer* b = Buffer(c.before);
    int count = 0;
    std::u16string text;
    c.op(b, count, text);
    // The contents are compared for reading operations as well, which shows that a peek leaves the
    // buffer unchanged.
    EXPECT_EQ(Bytes(b), c.after);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(text, c.text);
  }
}

// Decoding of bytes made by other tools: every character outside the first 65536 comes
// back as its surrogate pair, and bytes that form no character stand as one U+FFFD each
// without ending the text.
TEST(DataBuffer, Utf8ReadKeepsGoingPastWhatItCannotDecode) {
  // How much one U+FFFD replaces depends on the bytes. F4 90 80 80 would be 0x110000 and F0 8F BF
  // BF would be 0xFFFF, which fits in three bytes; each is replaced as a whole. In C3 'b' only the
  // C3 is replaced, and F8 FE FF give one mark each.
  struct Case {
    const char* name;
    std::vector<int> bytes;
    std::u16string text;
  } cases[] = {
      {"an emoji in the middle", {'a', 0xf0, 0x9f, 0x98, 0x80, 'b'}, u"a\U0001F600b"},
      {"the last character of Unicode", {0xf4, 0x8f, 0xbf, 0xbf}, u"\U0010FFFF"},
      {"the first character past the 65536", {0xf0, 0x90, 0x80, 0x80}, u"\U00010000"},
      {"two and three bytes as before", {0xc3, 0xa9, 0xe2, 0x82, 0xac}, u"\u00e9\u20ac"},
      {"a surrogate half written alone comes back alone", {0xed, 0xa0, 0xbd}, u"\xd83d"},
      {"a cut-off sequence at the end", {0x41, 0xc3}, u"A\ufffd"},
      {"a cut-off four-byte sequence at the end", {'x', 0xf0, 0x9f, 0x98}, u"x\ufffd"},
      {"a missing continuation: the next byte is read again", {'a', 0xc3, 'b', 'c'}, u"a\ufffdbc"},
      {"a three-byte lead with one good continuation", {0xe2, 0x82, 'z'}, u"\ufffdz"},
      {"a stray continuation byte", {'a', 0x80, 'b'}, u"a\ufffdb"},
      {"bytes that never lead", {0xf8, 0xfe, 0xff, 'k'}, u"\ufffd\ufffd\ufffdk"},
      {"a four-byte form beyond Unicode", {0xf4, 0x90, 0x80, 0x80, '!'}, u"\ufffd!"},
      {"a four-byte form of a smaller value", {0xf0, 0x8f, 0xbf, 0xbf, '!'}, u"\ufffd!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Units(Buffer(c.bytes)->p_PeekString2(0, String("utf8"))), c.text);
  }
}

// A text outside the first 65536 characters written and read back: the writer encodes
// the surrogate halves one by one, the reader gives the same units back.
TEST(DataBuffer, Utf8RoundTripOfSurrogatePairsAndFourByteInput) {
  const std::u16string text = u"ok \U0001F600 \u00e9";
  c_DataBuffer* b = (new c_DataBuffer)->m_new(32, false);
  // With three bytes for each surrogate half, n is 3 + 6 + 1 + 2 = 12, well within the 32 bytes.
  // Passing n to the read keeps the unused rest of the buffer out of the text.
  const int n = b->p_PokeString(0, String(text.data(), static_cast<int>(text.size())), String("utf8"));
  EXPECT_EQ(Units(b->p_PeekString(0, n, String("utf8"))), text);

  // 16 KiB of text with one emoji and one bad byte early on: nothing after them is lost.
  std::vector<int> bytes{0xf0, 0x9f, 0x98, 0x80, 0xff};
  for (int i = 0; i < 16384; ++i) bytes.push_back('a' + i % 26);
  const std::u16string read = Units(Buffer(bytes)->p_PeekString2(0, String("utf8")));
  // The five leading bytes give three units: two surrogate halves and one U+FFFD. This must be
  // fatal, because back() below is undefined on an empty string.
  ASSERT_EQ(read.size(), 3u + 16384u);
  EXPECT_EQ(read.substr(0, 3), u"\U0001F600\ufffd");
  // 16383 % 26 is 3, so the last letter is 'd'.
  EXPECT_EQ(read.back(), u'a' + 16383 % 26);
}

TEST(DataBuffer, PokeAndPeekBytesClampToBothSides) {
  c_DataBuffer* b = Buffer({0, 0, 0, 0});
  // Only the low eight bits of each value are stored: 0x141 becomes 0x41 and -1 becomes 0xff.
  Array<int> values{0x141, -1, 7, 8, 9};
  b->p_PokeBytes(2, values, 0, 5);  // two fit in the buffer
  EXPECT_EQ(Bytes(b), (std::vector<int>{0, 0, 0x41, 0xff}));
  Array<int> out(3);
  // Offset 1 leaves three bytes to read but only two array slots, so buffer bytes 1 and 2 land in
  // out[1] and out[2], and out[0] keeps its initial 0.
  b->p_PeekBytes(1, out, 1, 10);  // two fit in the array
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0x41);
}

// A length of 0 does not tell whether a buffer can be allocated: after Discard it can, after
// _New(0) it cannot. A refused _New leaves the existing length as it was.
TEST(DataBuffer, AllocationAndDiscard) {
  c_DataBuffer* b = (new c_DataBuffer)->m_new2();
  EXPECT_EQ(b->m_data, nullptr);
  EXPECT_TRUE(b->_New(8));
  EXPECT_FALSE(b->_New(16)) << "a buffer with memory is not allocated again";
  EXPECT_EQ(b->m_length, 8);
  b->Discard();
  EXPECT_EQ(b->m_data, nullptr);
  EXPECT_EQ(b->m_length, 0);
  EXPECT_TRUE(b->_New(0)) << "an empty buffer still counts as allocated";
  EXPECT_FALSE(b->_New(1));
}

class DataBufferLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "net_data_buffer_load.bin";
    FILE* f = std::fopen(path_.c_str(), "wb");
    // A fatal failure here makes the framework skip the test body; TearDown still runs.
    ASSERT_NE(f, nullptr);
    std::fwrite("\x01\x02\xff", 1, 3, f);
    std::fclose(f);
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // As a member, the host exists before SetUp and outlives TearDown, so it is there for every load
  // in a test.
  VoHeadlessGame host_;
  std::string path_;
};

// A failed load leaves the buffer unallocated, so the same buffer can then take the real file. The
// second load of that file is refused because the buffer now holds data.
TEST_F(DataBufferLoad, LoadsOnlyIntoAnEmptyBuffer) {
  c_DataBuffer* b = (new c_DataBuffer)->m_new2();
  EXPECT_FALSE(b->_Load(String((path_ + ".missing").c_str())));
  EXPECT_EQ(b->m_data, nullptr);
  ASSERT_TRUE(b->_Load(String(path_.c_str())));
  EXPECT_EQ(Bytes(b), (std::vector<int>{1, 2, 0xff}));
  EXPECT_FALSE(b->_Load(String(path_.c_str())));
}

// A worker that loads one buffer; the path is a private copy made before the start.
class LoadThread : public c_Thread {
 public:
  // Both fields must be set before Start, since the worker reads them as soon as it runs.
  c_DataBuffer* buffer = nullptr;
  String path;
  // The thread passes itself along so that the load can leave its result where the test picks it
  // up with Result().
  void Run__UNSAFE__() override { buffer->_LoadAsync(path, this); }
};

TEST_F(DataBufferLoad, LoadAsyncLeavesTheBufferAsResult) {
  struct Case {
    std::string path;
    bool found;
  };
  for (const Case& c : {Case{path_, true}, Case{path_ + ".missing", false}}) {
    SCOPED_TRACE(c.path);
    LoadThread* t = new LoadThread;
    t->buffer = (new c_DataBuffer)->m_new2();
    t->path = VoThread::Strdup(String(c.path.c_str()));
    t->Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (t->IsRunning() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // The wait above also ends at the deadline, so this stops the test before it reads a result
    // the worker may still be writing.
    ASSERT_FALSE(t->IsRunning());
    // A missing file shows as a null result and a buffer still at length 0.
    EXPECT_EQ(t->Result(), c.found ? static_cast<Object*>(t->buffer) : nullptr);
    EXPECT_EQ(t->buffer->m_length, c.found ? 3 : 0);
  }
}

}  // namespace
