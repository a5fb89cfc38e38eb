// The boards as a player sees them, written out for the page tests: each board's id on
// the page and its heading, HTML-escaped, so that a renamed or reordered board fails.
#pragma once

#include <string>

namespace boardtest {

struct ExpectedBoard {
  int id;               // the page's section id="board-<id>", the game type
  const char* heading;  // its <h2> text as the page writes it
};

inline constexpr ExpectedBoard kExpectedBoards[] = {
    {1, "Ea5y"},         {2, "N0rma1"},     {3, "Har&amp;&amp;&amp;&amp;*$"}, {4, "Go Home"},
    {5, "Survive"},      {6, "Jump"},       {7, "Pass 5"},                    {8, "Get Gems"},
    {9, "Catch"},        {10, "Keep Up"},   {11, "Clear"},                    {12, "Shoot"},
    {13, "Destroy"},     {14, "Clear All"}, {15, "Flap Across"},              {16, "Thrust"},
    {17, "Find the Gem"},
};

// The text of the first <h2> after board `id`'s section opens in `page`, or "" when
// there is no such section or heading.
inline std::string HeadingOfBoard(const std::string& page, int id) {
  const std::size_t section = page.find("id=\"board-" + std::to_string(id) + "\"");
  if (section == std::string::npos) return "";
  const std::size_t open = page.find("<h2>", section);
  if (open == std::string::npos) return "";
  const std::size_t end = page.find("</h2>", open);
  return end == std::string::npos ? "" : page.substr(open + 4, end - open - 4);
}

}  // namespace boardtest
