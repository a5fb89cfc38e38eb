// The service unit as installed: the install script run into a scratch prefix (the
// built server in its bin/, so the unit's ExecStart exists), then systemd-analyze's
// offline checks: the unit verifies, and its exposure rating stays low. The settings
// file that holds the keyword is not readable by everyone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/e2e_program.h"

namespace {

namespace fs = std::filesystem;

// The highest exposure level the unit may be rated at (systemd-analyze's scale: 0 is
// fully locked down, 10 is unprotected).
constexpr double kMaxExposure = 2.0;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class InstalledUnit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("skarnel-unit-" + std::to_string(getpid()));
    prefix = root / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/man/man1");
    fs::copy_file(SKARNEL_SCORES_BINARY, prefix / "bin/skarnel-scores");
    fs::copy_file(SKARNEL_SCORES_MAN_PAGE, prefix / "share/man/man1/skarnel-scores.1");
    installStatus = e2e::RunTool({SKARNEL_CMAKE, "-DCMAKE_INSTALL_PREFIX=" + prefix.string(),
                                  std::string("-DSKARNEL_PACKAGING_SOURCE=") + SKARNEL_PACKAGING_SOURCE,
                                  "-DSKARNEL_PACKAGING_GEN=" + (root / "gen").string(), "-P",
                                  std::string(SKARNEL_PACKAGING_SOURCE) + "/install_service.cmake"},
                                 &installOutput, "", true);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static fs::path Unit() { return prefix / "lib/systemd/system/skarnel-scores.service"; }
  static fs::path Settings() { return prefix / "etc/default/skarnel-scores"; }

  static inline fs::path root, prefix;
  static inline int installStatus = -1;
  static inline std::string installOutput;
};

TEST_F(InstalledUnit, PassesSystemdsVerification) {
  ASSERT_EQ(installStatus, 0) << installOutput;
  std::string out;
  // The unit's Documentation= names the man page; verify looks it up.
  const int rc = e2e::RunTool({"env", "MANPATH=" + (prefix / "share/man").string(), "systemd-analyze", "verify",
                               Unit().string()},
                              &out, "", true);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "");
}

TEST_F(InstalledUnit, ExposureIsRatedLow) {
  ASSERT_EQ(installStatus, 0) << installOutput;
  std::string out;
  ASSERT_EQ(e2e::RunTool({"systemd-analyze", "security", "--offline=true", Unit().string()}, &out, "", true), 0)
      << out;
  const std::string label = "Overall exposure level for skarnel-scores.service: ";
  const std::size_t at = out.find(label);
  ASSERT_NE(at, std::string::npos) << out;
  const double exposure = std::stod(out.substr(at + label.size()));
  std::printf("exposure level of skarnel-scores.service: %.1f\n", exposure);
  EXPECT_LE(exposure, kMaxExposure) << out;
}

TEST_F(InstalledUnit, TheKeywordComesFromARootOnlySettingsFile) {
  ASSERT_EQ(installStatus, 0) << installOutput;
  struct stat st {};
  ASSERT_EQ(::stat(Settings().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  const std::string unit = ReadFile(Unit());
  // Settings the security rating does not weigh but the service depends on.
  const std::string wanted[] = {
      "EnvironmentFile=" + Settings().string() + "\n",
      "ExecStart=" + (prefix / "bin/skarnel-scores").string() + " $SKARNEL_SCORES_OPTIONS\n",
      "DynamicUser=yes\n",
      "StateDirectory=skarnel-scores\n",
      "Restart=on-failure\n",
  };
  for (const std::string& line : wanted) EXPECT_NE(unit.find("\n" + line), std::string::npos) << line;
  EXPECT_EQ(unit.find("KEYWORD"), std::string::npos) << "the keyword belongs in the settings file";
  // The settings file names the keyword's variable and keeps the database in the
  // state directory.
  const std::string settings = ReadFile(Settings());
  EXPECT_NE(settings.find("SKARNEL_SCORE_KEYWORD="), std::string::npos);
  EXPECT_NE(settings.find("--database /var/lib/skarnel-scores/"), std::string::npos);
}

// The package's layout: CPack installs with the prefix /usr into a staging DESTDIR,
// which the settings file must follow to /etc while the unit names the final paths.
TEST(PackagedUnit, StagedForThePackageUnderUsrAndEtc) {
  const fs::path root = fs::temp_directory_path() / ("skarnel-unit-staged-" + std::to_string(getpid()));
  const fs::path stage = root / "stage";
  std::string out;
  ASSERT_EQ(e2e::RunTool({"env", "DESTDIR=" + stage.string(), SKARNEL_CMAKE, "-DCMAKE_INSTALL_PREFIX=/usr",
                          std::string("-DSKARNEL_PACKAGING_SOURCE=") + SKARNEL_PACKAGING_SOURCE,
                          "-DSKARNEL_PACKAGING_GEN=" + (root / "gen").string(), "-P",
                          std::string(SKARNEL_PACKAGING_SOURCE) + "/install_service.cmake"},
                         &out, "", true),
            0)
      << out;
  const std::string unit = ReadFile(stage / "usr/lib/systemd/system/skarnel-scores.service");
  EXPECT_NE(unit.find("\nEnvironmentFile=/etc/default/skarnel-scores\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("\nExecStart=/usr/bin/skarnel-scores "), std::string::npos) << unit;
  struct stat st {};
  EXPECT_EQ(::stat((stage / "etc/default/skarnel-scores").c_str(), &st), 0) << out;
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
