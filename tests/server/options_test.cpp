// The command line of skarnel-scores.
#include <gtest/gtest.h>

#include "server/options.h"

namespace {

using namespace scores;

TEST(OptionsTest, ListenAddresses) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"127.0.0.1:8518", true, "127.0.0.1", 8518}, {"localhost:0", true, "localhost", 0},
      {"[::1]:80", true, "::1", 80},                {"0.0.0.0:65535", true, "0.0.0.0", 65535},
      {"127.0.0.1", false, "", 0},                  {":8518", false, "", 0},
      {"127.0.0.1:65536", false, "", 0},            {"127.0.0.1:-1", false, "", 0},
      {"127.0.0.1:", false, "", 0},                 {"127.0.0.1:80x", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host;
    int port = -1;
    EXPECT_EQ(ParseListen(c.text, &host, &port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

TEST(OptionsTest, FlagsDefaultsAndErrors) {
  CommandLine cl;
  std::string error;
  const char* none[] = {"skarnel-scores"};
  ASSERT_TRUE(ParseCommandLine(1, none, &cl, &error));
  EXPECT_EQ(cl.server.host, "127.0.0.1");
  EXPECT_EQ(cl.server.port, 8518);
  EXPECT_EQ(cl.database, "./scores.db");

  const char* some[] = {"skarnel-scores", "--listen", "0.0.0.0:9000", "--database=/x/y.db", "--rate-limit", "0"};
  ASSERT_TRUE(ParseCommandLine(6, some, &cl, &error)) << error;
  EXPECT_EQ(cl.server.host, "0.0.0.0");
  EXPECT_EQ(cl.server.port, 9000);
  EXPECT_EQ(cl.database, "/x/y.db");
  EXPECT_EQ(cl.server.rateLimitPerMinute, 0);

  const char* operators[] = {"skarnel-scores", "--trust-proxy", "10.0.0.5", "--admin-allow=127.0.0.1,::1"};
  ASSERT_TRUE(ParseCommandLine(4, operators, &cl, &error)) << error;
  EXPECT_EQ(cl.server.trustProxy, "10.0.0.5");
  EXPECT_EQ(cl.server.adminAllow, (std::vector<std::string>{"127.0.0.1", "::1"}));

  const char* bad[][2] = {{"--listen", "nowhere"}, {"--frobnicate", "1"}, {"--workers", "0"}, {"--database", ""},
                          {"--trust-proxy", "balancer.example"}, {"--admin-allow", "127.0.0.1,"},
                          {"--admin-allow", "10.0.0.0/8"}};
  for (auto& b : bad) {
    const char* argv[] = {"skarnel-scores", b[0], b[1]};
    error.clear();
    EXPECT_FALSE(ParseCommandLine(3, argv, &cl, &error)) << b[0];
    EXPECT_FALSE(error.empty());
  }
  const char* missing[] = {"skarnel-scores", "--database"};
  EXPECT_FALSE(ParseCommandLine(2, missing, &cl, &error));
}

}  // namespace
