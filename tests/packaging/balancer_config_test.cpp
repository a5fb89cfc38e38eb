// The shipped haproxy configuration passes haproxy's own check.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e_program.h"

namespace {

TEST(BalancerConfig, HaproxyAcceptsTheShippedConfiguration) {
  std::string out;
  const int rc = e2e::RunTool(
      {"haproxy", "-c", "-f", std::string(SKARNEL_PACKAGING_SOURCE) + "/haproxy-skarnel-scores.cfg"}, &out, "", true);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

}  // namespace
