// Test support for the save data and the player identity: the windowless host with the
// state file in a scratch directory of the test's own (written and read by the host's
// real state calls) and a calendar the test sets, plus the framework at its initial
// values with the game's number and a keyword.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "framework/scramble.h"
#include "app/app.h"
#include "host/file.h"
#include "host/headless_game.h"

class SaveHost : public VoHeadlessGame {
 public:
  std::array<int, 6> date = {2024, 3, 9, 14, 5, 7};  // year, month, day, hour, minute, second
  std::string dir;

  SaveHost() {
    char pattern[] = "/tmp/skarnel-save-XXXXXX";
    if (mkdtemp(pattern)) dir = pattern;
  }
  ~SaveHost() override {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  std::string StatePath() const { return dir + "/.lumostate"; }

  String PathToFilePath(const String& path) override {
    if (path == String(kStateFilePath)) return String(StatePath().c_str());
    return VoHeadlessGame::PathToFilePath(path);
  }
  void GetDate(Array<int> out) override {
    for (int i = 0; i < out.Length() && i < 7; ++i) out[i] = i < 6 ? date[static_cast<size_t>(i)] : 0;
  }

  std::string ReadState() const {
    std::ifstream in(StatePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void WriteState(const std::string& bytes) const {
    std::ofstream out(StatePath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

class SaveTest : public ::testing::Test {
 protected:
  static constexpr int kGame = 518;

  void SetUp() override {
    vo_app_Init();
    vo_kelp_Init();
    vo_kelp_SetGameNumber(kGame);
    vo_kelp_SetKeyword(String("a keyword of the tests"));
  }

  // The text split at every "|", as the loader counts fields.
  static std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
      if (c == '|') {
        out.emplace_back();
      } else {
        out.back() += c;
      }
    }
    return out;
  }
  static std::string Join(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "|" : "") + fields[i];
    return out;
  }

  SaveHost host;  // constructed first: vo_app_Init takes it as the host
};
