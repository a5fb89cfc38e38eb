// Who a connection counts as: address keys (IPv6 by its /64), the balancer's entry of
// X-Forwarded-For, and the connection caps.
#include <gtest/gtest.h>

#include "server/client_address.h"

namespace {

using namespace scores;

TEST(ClientAddressTest, KeysCountIpv6ByItsNetwork) {
  const struct {
    const char* address;
    const char* key;
  } cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},  // an IPv4 client on a dual-stack socket
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
  };
  for (const auto& c : cases) {
    const auto a = ParseAddress(c.address);
    ASSERT_TRUE(a) << c.address;
    EXPECT_EQ(AddressKey(*a), c.key) << c.address;
  }
}

TEST(ClientAddressTest, TheLastForwardedEntryCounts) {
  const struct {
    const char* header;
    const char* address;  // null: no address
  } cases[] = {
      {"203.0.113.9", "203.0.113.9"},
      {"10.0.0.1, 203.0.113.9", "203.0.113.9"},  // a client may send its own first entries
      {"203.0.113.9,2001:db8::5", "2001:db8::5"},
      {" [2001:db8::5] ", "2001:db8::5"},
      {"::ffff:203.0.113.9", "203.0.113.9"},
      {"10.0.0.1, unknown", nullptr},
      {"", nullptr},
      {"10.0.0.1,", nullptr},
      {"203.0.113.9:4711", nullptr},
  };
  for (const auto& c : cases) {
    const auto a = LastForwardedAddress(c.header);
    if (!c.address) {
      EXPECT_FALSE(a) << c.header;
    } else {
      ASSERT_TRUE(a) << c.header;
      EXPECT_EQ(a->to_string(), c.address) << c.header;
    }
  }
}

TEST(ClientAddressTest, ConnectionCapsInTotalAndPerAddress) {
  ConnectionCounter counter(/*total=*/5, /*perAddress=*/2);
  EXPECT_TRUE(counter.Acquire("a", false));
  EXPECT_TRUE(counter.Acquire("a", false));
  EXPECT_FALSE(counter.Acquire("a", false));  // the address's cap
  EXPECT_TRUE(counter.Acquire("a", true));    // a trusted balancer is not capped per address
  EXPECT_TRUE(counter.Acquire("b", false));
  EXPECT_TRUE(counter.Acquire("c", false));
  EXPECT_FALSE(counter.Acquire("d", false));  // the total
  counter.Release("a");
  EXPECT_TRUE(counter.Acquire("d", false));
  EXPECT_EQ(counter.Open(), 5u);
}

}  // namespace
