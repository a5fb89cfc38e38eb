// The web page and the JSON of the boards.
#include "server/page.h"

#include <cstdio>

#include "server/board_names.h"

namespace scores {
namespace {

constexpr const char kPageHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>Skarnel online scores</title>\n"
    "<style>\n"
    "body{margin:0;padding:1.5em;background:#10102a;color:#e8e8f0;font-family:monospace,monospace}\n"
    "h1{margin:0 0 1em;color:#ffe060;font-size:1.6em;letter-spacing:.1em}\n"
    ".boards{display:flex;flex-wrap:wrap;gap:1em}\n"
    "section{background:#1c1c44;border:2px solid #3a3a80;padding:.6em 1em;min-width:16em}\n"
    "h2{margin:0 0 .4em;font-size:1.1em;color:#64ff64}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "td,th{padding:.1em .4em;text-align:left;white-space:pre}\n"
    "th{color:#9090c0;font-weight:normal}\n"
    "td.score,th.score{text-align:right}\n"
    "p.players{margin:.4em 0 0;color:#9090c0}\n"
    "</style>\n</head>\n<body>\n<h1>Skarnel online scores</h1>\n<div class=\"boards\">\n";
constexpr const char kPageTail[] = "</div>\n</body>\n</html>\n";

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(static_cast<unsigned char>(c) < 32 ? '?' : c);
    }
  }
  return out;
}

std::string EscapeJson(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Markup characters as \u escapes too, so the JSON can be embedded anywhere.
    if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || u < 32 || u > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u > 126 ? 0xfffd : u);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string RenderPage(const Boards& boards) {
  std::string out(kPageHead);
  for (int t = 1; t <= kGameTypes; ++t) {
    const Board& b = boards[static_cast<std::size_t>(t - 1)];
    out += "<section id=\"board-" + std::to_string(t) + "\">\n<h2>" + EscapeHtml(kBoardNames[static_cast<std::size_t>(t - 1)]) +
           "</h2>\n<table>\n<tr><th>#</th><th>Name</th><th class=\"score\">Score</th></tr>\n";
    for (int k = 0; k < kBoardRanks; ++k) {
      const bool filled = k < static_cast<int>(b.top.size());
      out += "<tr><td>" + std::to_string(k + 1) + "</td><td class=\"name\">";
      if (filled) {
        const BoardEntry& e = b.top[static_cast<std::size_t>(k)];
        out += EscapeHtml(e.name) + "</td><td class=\"score\">" + std::to_string(e.score);
      } else {
        out += "</td><td class=\"score\">-";
      }
      out += "</td></tr>\n";
    }
    out += "</table>\n<p class=\"players\">" + std::to_string(b.players) + (b.players == 1 ? " player" : " players") +
           "</p>\n</section>\n";
  }
  return out + kPageTail;
}

std::string RenderJson(const Boards& boards) {
  std::string out = "{\"game\":" + std::to_string(kGameNumber) + ",\"boards\":[";
  for (int t = 1; t <= kGameTypes; ++t) {
    const Board& b = boards[static_cast<std::size_t>(t - 1)];
    if (t > 1) out += ",";
    out += "{\"type\":" + std::to_string(t) + ",\"name\":\"" + EscapeJson(kBoardNames[static_cast<std::size_t>(t - 1)]) +
           "\",\"players\":" + std::to_string(b.players) + ",\"top\":[";
    for (std::size_t k = 0; k < b.top.size(); ++k) {
      const BoardEntry& e = b.top[k];
      if (k > 0) out += ",";
      out += "{\"rank\":" + std::to_string(k + 1) + ",\"name\":\"" + EscapeJson(e.name) +
             "\",\"score\":" + std::to_string(e.score) + ",\"second\":" + std::to_string(e.second) + "}";
    }
    out += "]}";
  }
  return out + "]}\n";
}

}  // namespace scores
