// The release archives as scripts/package makes them: the README names the version, and the
// stripped zered.exe inside the zip still carries its resources.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/folder_contents.h"
#include "support/program_folder.h"

namespace zered {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Widens ASCII to UTF-16LE bytes by putting a zero byte after each character, so "1.2" becomes
// '1','\0','.','\0','2','\0', the form in which a Windows version resource stores its strings.
std::string Utf16(const std::string& ascii) {
  std::string wide;
  for (char c : ascii) wide += std::string{c, '\0'};
  return wide;
}

class ReleaseArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTestRoot("zered_archive_");
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override { fs::remove_all(root_); }

  // The archive and the target folder go last, so for "sh -c" they arrive as $0 and $1. The result
  // assumes the archive holds a top-level "zered" folder.
  fs::path Unpack(const fs::path& archive, std::vector<std::string> command) {
    // EXPECT, not ASSERT: a missing archive still lets the test go on, and the later reads then
    // fail.
    EXPECT_TRUE(fs::exists(archive)) << "build the release archives first (scripts/package)";
    const fs::path into = root_ / archive.filename();
    fs::create_directories(into);
    command.push_back(archive.string());
    command.push_back(into.string());
    test::ChildProcess unpack(command);
    EXPECT_TRUE(unpack.Wait(60s).has_value());
    return into / "zered";
  }

  fs::path root_;
};

TEST_F(ReleaseArchiveTest, ReadmeNamesTheVersionAndTheProgramKeepsItsResources) {
  const std::string version = ZERED_VERSION;
  // Adjacent string literals join at compile time, so ZERED_VERSION and ZERED_RELEASE_FOLDER must
  // be string-literal macros.
  const fs::path windows = Unpack(ZERED_RELEASE_FOLDER "/zered-" ZERED_VERSION "-win64.zip",
                                  {"python3", "-m", "zipfile", "-e"});
  const fs::path linux_folder =
      Unpack(ZERED_RELEASE_FOLDER "/zered-" ZERED_VERSION "-linux-x86_64.tar.gz",
             {"sh", "-c", "tar -xzf \"$0\" -C \"$1\""});
  for (const fs::path& folder : {windows, linux_folder}) {
    // Both CRLFs are in the pattern so that only a whole README line matches, not a prefix of a
    // longer version.
    EXPECT_NE(
        test::ReadFileBytes(folder / "README.txt").find("\r\nVerze / Version " + version + "\r\n"),
        std::string::npos)
        << folder;
  }
  const std::string program = test::ReadFileBytes(windows / "bin/zered.exe");
  ASSERT_FALSE(program.empty());
  EXPECT_NE(program.find(Utf16("Zered - Ostrun")), std::string::npos) << "no version resource";
  EXPECT_NE(program.find(Utf16(version)), std::string::npos) << "no version number";
  // The manifest is stored as plain 8-bit text, so no Utf16 here.
  EXPECT_NE(program.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos)
      << "no manifest";
}

}  // namespace
}  // namespace zered
