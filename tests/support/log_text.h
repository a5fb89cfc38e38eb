// Reading a figure out of what a program under test printed.
#pragma once

#include <cctype>
#include <string>

namespace testsupport {

// The decimal number right after the first `prefix` in `text` ("listening on
// 127.0.0.1:" gives the port); -1 when there is none.
inline int NumberAfter(const std::string& text, const std::string& prefix) {
  const std::size_t at = text.find(prefix);
  if (at == std::string::npos) return -1;
  const std::size_t from = at + prefix.size();
  std::size_t end = from;
  while (end < text.size() && end - from < 9 && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  return end == from ? -1 : std::stoi(text.substr(from, end - from));
}

}  // namespace testsupport
