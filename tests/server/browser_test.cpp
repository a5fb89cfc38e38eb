// The web page in a real browser: headless Chromium loads the page from the server
// and hands back the document it built. The 17 boards are there with the stored
// names, and a name holding markup became text, not elements.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "server/page.h"
#include "server_fixture.h"
#include "tests/server/expected_boards.h"
#include "tests/support/child_process.h"

namespace {

using namespace servertest;

constexpr const char kBrowser[] = "/usr/bin/chromium";

// The document as the browser serialises it after loading `url`; empty on failure.
std::string BrowserDom(const std::string& url, const std::string& scratch) {
  const std::string out = scratch + "/dom.html";
  std::vector<std::string> args = {"timeout", "90", kBrowser, "--headless", "--no-sandbox", "--disable-gpu",
                                   "--no-first-run", "--disable-background-networking",
                                   "--disable-component-update", "--disable-sync", "--disable-default-apps",
                                   "--user-data-dir=" + scratch + "/profile", "--dump-dom", url};
  testsupport::ChildProcess browser;
  testsupport::ChildOptions options;
  options.searchPath = true;
  options.outputFile = out;
  if (!browser.Start(std::move(args), options)) return {};
  constexpr double kBrowserSeconds = 120;  // beyond the 90 s `timeout` gives it
  browser.Wait(kBrowserSeconds);
  std::ifstream in(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using BrowserTest = ServerTest;

TEST_F(BrowserTest, ThePageShowsTheBoardsAndNamesAsText) {
  if (::access(kBrowser, X_OK) != 0) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh)";
  scores::Submission markup = Player("20240309140507123", "<b>bold</b>!");
  markup.scores[0] = {4242, 1};
  scores::Submission plain = Player("20240309140507124", "Second Best");
  plain.scores[0] = {1000, 1};
  plain.scores[13] = {77, 1};
  ASSERT_EQ(Get(port(), SubmitTarget(markup)).status, 200);
  ASSERT_EQ(Get(port(), SubmitTarget(plain)).status, 200);

  const std::string dom = BrowserDom("http://127.0.0.1:" + std::to_string(port()) + "/", dir_.path);
  ASSERT_FALSE(dom.empty());
  int sections = 0;
  for (std::size_t at = dom.find("<section id=\"board-"); at != std::string::npos;
       at = dom.find("<section id=\"board-", at + 1)) {
    ++sections;
  }
  EXPECT_EQ(sections, 17);
  for (const boardtest::ExpectedBoard& b : boardtest::kExpectedBoards) {
    EXPECT_EQ(boardtest::HeadingOfBoard(dom, b.id), b.heading) << "board " << b.id;
  }
  // The markup is a text node: the browser writes it back escaped and made no element.
  EXPECT_NE(dom.find("&lt;b&gt;bold&lt;/b&gt;!"), std::string::npos);
  EXPECT_EQ(dom.find("<b>"), std::string::npos);
  EXPECT_NE(dom.find("Second Best"), std::string::npos);
  // The first board lists the markup name above the plain one.
  const std::size_t board1 = dom.find("id=\"board-1\"");
  EXPECT_LT(dom.find("&lt;b&gt;bold", board1), dom.find("Second Best", board1));
  EXPECT_NE(dom.find("4242", board1), std::string::npos);
}

}  // namespace
