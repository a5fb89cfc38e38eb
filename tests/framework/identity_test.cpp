// The player identity and name texts: a fresh identity from the host's calendar and
// clock, the fixed-width name and id texts, and the slicing helpers behind them.
#include "framework/identity.h"
#include "tests/framework/save_fixture.h"

namespace {

using IdentityTest = SaveTest;

TEST_F(IdentityTest, NewUserTakesTheDateAndAddsTheTimeOntoIdentityB) {
  for (int k = 0; k < 16; ++k) vo_kelp_KELP_Username[k] = 40 + k;
  vo_kelp_KELP_UserIDB = 0;
  vo_kelp_NewUser();
  EXPECT_EQ(vo_kelp_KELP_UserIDA, 20240309);
  const int first = vo_kelp_KELP_UserIDB;
  EXPECT_GE(first, 140507000);
  EXPECT_LE(first, 140507999);
  // "Name" in codes 0..3, the rest of the name left as it was.
  EXPECT_EQ(vo_kelp_KELP_Username[0], 46);
  EXPECT_EQ(vo_kelp_KELP_Username[3], 69);
  EXPECT_EQ(vo_kelp_KELP_Username[4], 44);
  EXPECT_EQ(vo_kelp_KELP_Username[15], 55);

  // Not zeroed first: the time goes on top of what is there.
  host.date = {1999, 12, 31, 23, 59, 58};
  vo_kelp_NewUser();
  EXPECT_EQ(vo_kelp_KELP_UserIDA, 19991231);
  EXPECT_GE(vo_kelp_KELP_UserIDB, first + 235958000);
  EXPECT_LE(vo_kelp_KELP_UserIDB, first + 235958999);
}

TEST_F(IdentityTest, UserIdIsSeventeenZeroPaddedDigits) {
  struct Row {
    int a, b;
    const char* id;
  };
  const Row rows[] = {
      {20240309, 140507123, "20240309140507123"},
      {20240309, 5, "20240309000000005"},
      {0, 0, "00000000000000000"},
      {123456789, 1234567890, "23456789234567890"},  // longer numbers keep their last digits
  };
  for (const Row& r : rows) {
    vo_kelp_KELP_UserIDA = r.a;
    vo_kelp_KELP_UserIDB = r.b;
    EXPECT_EQ(vo_kelp_MyUserID(), String(r.id));
  }
  vo_kelp_NewUser();
  const std::string fresh = vo_kelp_MyUserID().ToUtf8();
  EXPECT_EQ(fresh.size(), 17u);
  EXPECT_EQ(fresh.find_first_not_of("0123456789"), std::string::npos) << fresh;
}

TEST_F(IdentityTest, NameIsThirteenCharactersAndTheDefaultAsksForOne) {
  struct Row {
    const char* name;  // codes are characters minus 32; the rest are spaces
    const char* shown;
  };
  const Row rows[] = {
      {"Name", "Enter Name   "},
      {"", "             "},
      {"Bob", "Bob          "},
      {"Names", "Names        "},        // not the untouched default
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLM"},  // codes 13..15 are kept but not shown
  };
  for (const Row& r : rows) {
    const std::string name = r.name;
    for (int k = 0; k < 16; ++k) vo_kelp_KELP_Username[k] = k < static_cast<int>(name.size()) ? name[k] - 32 : 0;
    EXPECT_EQ(vo_kelp_MyName(), String(r.shown)) << r.name;
  }
  vo_kelp_NewUser();  // on a blank name: the default
  for (int k = 4; k < 16; ++k) vo_kelp_KELP_Username[k] = 0;
  EXPECT_EQ(vo_kelp_MyName(), String("Enter Name   "));
}

TEST(SliceHelpers, LeftAndRightFollowTheSlicingRules) {
  struct Row {
    int n;
    const char* left;
    const char* right;
  };
  const Row rows[] = {
      {2, "ab", "ef"}, {6, "abcdef", "abcdef"}, {9, "abcdef", "abcdef"},
      {-2, "abcd", "cdef"}, {-9, "", ""}, {0, "", ""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(vo_kelp_Left(String("abcdef"), r.n), String(r.left)) << r.n;
    EXPECT_EQ(vo_kelp_Right(String("abcdef"), r.n), String(r.right)) << r.n;
  }
}

}  // namespace
