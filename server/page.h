// The boards for people: an HTML page (plain HTML and CSS, no script) and the same data
// as JSON. Names are data: escaped for HTML and for JSON, never markup.
#pragma once

#include <string>
#include <string_view>

#include "server/protocol.h"

namespace scores {

std::string EscapeHtml(std::string_view text);
std::string EscapeJson(std::string_view text);  // the string's contents, without quotes
std::string RenderPage(const Boards& boards);
std::string RenderJson(const Boards& boards);

}  // namespace scores
