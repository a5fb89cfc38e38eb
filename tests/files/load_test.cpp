// Whole-file loads through the host object: exact lengths around the 4096-byte block
// size, missing files and directories, text decoding, and readInt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/file.h"
#include "host/headless_game.h"
#include "tests/files/scratch_dir.h"

namespace {

// Starts 7, 138, 13. As 131 is odd, 256 bytes in a row all differ, so a lost or shifted byte
// shows, and zero bytes occur in the longer files.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xff);
  return s;
}

// An empty file must still give a non-null buffer with length 0, because null is the sign of
// failure. The caller frees the buffer.
TEST(LoadData, ReturnsExactlyTheFileAroundTheBlockSize) {
  VoHeadlessGame host;
  ScratchDir dir;
  // 4096 is one full block and one empty read; the others end inside a block.
  for (size_t size : {0u, 1u, 4095u, 4096u, 4097u, 8192u, 10000u}) {
    const std::string bytes = Pattern(size);
    ScratchDir::Write(dir.file("f.bin"), bytes);
    int length = -1;
    unsigned char* data = host.LoadData(String(dir.file("f.bin").c_str()), &length);
    ASSERT_NE(data, nullptr) << size;
    EXPECT_EQ(length, static_cast<int>(size));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(length)), bytes) << size;
    std::free(data);
  }
}

// The three failing loads share one length, so the single check at the end proves that none of
// them wrote to it.
TEST(LoadData, MissingFileOrDirectoryGivesNullAndLeavesTheLength) {
  VoHeadlessGame host;
  ScratchDir dir;
  int length = 1234;
  EXPECT_EQ(host.LoadData(String(dir.file("missing.bin").c_str()), &length), nullptr);
  // On Linux a directory can be opened for reading and fails only when read, so a successful open
  // is not enough.
  EXPECT_EQ(host.LoadData(String(dir.path().c_str()), &length), nullptr);
  EXPECT_EQ(host.LoadData(String(), &length), nullptr);
  EXPECT_EQ(length, 1234);
  EXPECT_EQ(host.OpenFile(String(dir.file("missing.bin").c_str()), String("rb")), nullptr);
}

// The five bytes become four characters: C3 A9 is one two-byte UTF-8 sequence, 0x03 << 6 | 0x29 =
// 0xE9. A missing file gives empty text.
TEST(LoadString, DecodesTheWholeFileOrGivesEmptyText) {
  VoHeadlessGame host;
  ScratchDir dir;
  ScratchDir::Write(dir.file("t.txt"), "caf\xc3\xa9");
  const String text = host.LoadString(String(dir.file("t.txt").c_str()));
  ASSERT_EQ(text.Length(), 4);
  EXPECT_EQ(text[3], 0xE9);
  EXPECT_TRUE(host.LoadString(String(dir.file("none.txt").c_str())).IsEmpty());
}

TEST(ReadInt, ReadsLittleEndianOrMinusOneWhenShort) {
  ScratchDir dir;
  // Eleven bytes are two whole integers and three left over.
  ScratchDir::Write(dir.file("ints.bin"), std::string("\x01\x02\x03\x04\xfe\xff\xff\x7f\x10\x20\x30", 11));
  VoFile file(std::fopen(dir.file("ints.bin").c_str(), "rb"));
  ASSERT_TRUE(file);
  EXPECT_EQ(readInt(file.get()), 0x04030201);
  // The bytes FE FF FF 7F must be combined as unsigned values; sign extension of one would spoil
  // those above it.
  EXPECT_EQ(readInt(file.get()), 0x7ffffffe);
  EXPECT_EQ(readInt(file.get()), -1);  // only 3 bytes left
  EXPECT_EQ(readInt(file.get()), -1);
  EXPECT_EQ(readInt(nullptr), -1);
}

}  // namespace
