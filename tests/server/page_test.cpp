// The page and the JSON: names are escaped, the 17 boards are there by their names.
#include <gtest/gtest.h>

#include "server/page.h"
#include "tests/server/expected_boards.h"

namespace {

using namespace scores;

TEST(PageTest, NamesAreTextNotMarkup) {
  EXPECT_EQ(EscapeHtml("<b>&\"'x"), "&lt;b&gt;&amp;&quot;&#39;x");
  Boards boards;
  boards[3].players = 1;
  boards[3].top = {{"<script>x</sc", 10, 1}};
  const std::string page = RenderPage(boards);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;x&lt;/sc"), std::string::npos);
  EXPECT_NE(page.find("Har&amp;&amp;&amp;&amp;*$"), std::string::npos);
  for (const boardtest::ExpectedBoard& b : boardtest::kExpectedBoards) {
    EXPECT_EQ(boardtest::HeadingOfBoard(page, b.id), b.heading) << "board " << b.id;
  }
}

TEST(PageTest, JsonEscapesQuotesAndMarkup) {
  EXPECT_EQ(EscapeJson("a\"b\\c<\n"), "a\\u0022b\\u005cc\\u003c\\u000a");
  Boards boards;
  boards[0].players = 1;
  boards[0].top = {{"q\"uote       ", 7, 2}};
  const std::string json = RenderJson(boards);
  EXPECT_NE(json.find("{\"rank\":1,\"name\":\"q\\u0022uote       \",\"score\":7,\"second\":2}"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"name\":\"Find the Gem\",\"players\":0,\"top\":[]"), std::string::npos);
}

}  // namespace
