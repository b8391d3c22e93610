// The Windows program under Wine when its files are not as it wants them: another program (the
// file holder, a second Windows process) holds one of them for a moment, as virus scanners,
// backups, sync clients and the accounting program do, or the client library in the program
// folder does not load. zered.exe /A against the private MariaDB server on loopback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "base/text_lines.h"
#include "support/child_process.h"
#include "support/folder_contents.h"
#include "support/foreign_library.h"
#include "support/program_folder.h"
#include "support/velbor_database.h"
#include "support/wine_program.h"

namespace zered {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::kWine;
using test::WindowsPath;
using test::WithoutCarriageReturn;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const fs::path kWindowsBuild = ZERED_WINDOWS_BUILD;

std::vector<std::string> WineEnvironment() { return test::WineEnvironment(kWindowsBuild / "wine"); }

// A run log block of an earlier run, as the Windows program writes one in Wine's Czech settings.
const char kEarlierBlock[] =
    "-----\r\n"
    "2. 5. 2017 8:05:09\r\n"
    "2. 5. 2017 8:05:09 IN: 3\r\n"
    "2. 5. 2017 8:05:10 OUT: 3\r\n"
    "2. 5. 2017 8:05:10 add\r\n"
    "2. 5. 2017 8:05:11 odeslano\r\n";

// A program folder <root>/bin with the files of an earlier run, the connection settings above
// it and the data folder <root>/data beside it.
class WineFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = test::GetTestServer();
    ASSERT_NE(server_.port, 0);
    ASSERT_TRUE(test::WindowsProgramBuilt(kWindowsBuild));
    test::CreateVelborDatabase(server_, "velbor");
    root_ = test::MakeTestRoot("zered_wine_files_");
    ASSERT_FALSE(root_.empty());
    const test::ProgramFolder folder = test::WindowsProgramFolder(root_, "data");
    bin_ = folder.Bin();
    test::InstallWindowsProgram(kWindowsBuild, bin_);
    folder.UseTables("receivables");
    Put("bin/proto.txt", kEarlierBlock);
    Put("bin/sa2.txt", "earlier\r\n");
    Put("bin/sa.txt", "earlier\r\n");
    folder.UseServer(server_);
  }

  void TearDown() override { fs::remove_all(root_); }

  void Put(const std::string& name, const std::string& content) {
    std::ofstream(root_ / name, std::ios::binary) << content;
  }
  std::string Get(const std::string& name) { return test::ReadFileBytes(root_ / name); }

  // Runs zered.exe /A to its end. A run that fails keeps its box open: the box's text then
  // fails the test and the window is closed.
  void RunToTheEnd() {
    test::ChildProcess program({kWine, (bin_ / "zered.exe").string(), "/A"}, WineEnvironment());
    const auto status = program.Wait(120s);
    if (!status) {
      const std::string probe = (kWindowsBuild / "tests/win32/window_probe.exe").string();
      test::ChildProcess reader({kWine, probe, "box", "5"}, WineEnvironment());
      reader.ReadOutputLine(30s);
      ADD_FAILURE() << "the run did not end; its box: "
                    << WithoutCarriageReturn(reader.ReadOutputLine(5s).value_or("(none)"));
      test::ChildProcess closer({kWine, probe, "close", "30"}, WineEnvironment());
      closer.Wait(60s);
      return;
    }
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  }

  // The box of a run that fails, read and answered, then the window closed.
  std::string FailingRunsBox() {
    test::ChildProcess program({kWine, (bin_ / "zered.exe").string(), "/A"}, WineEnvironment());
    const std::string probe = (kWindowsBuild / "tests/win32/window_probe.exe").string();
    const std::string text =
        test::DismissBox(probe, WineEnvironment(), 90).text.value_or("(no box)");
    test::CloseWindow(probe, WineEnvironment());
    EXPECT_TRUE(program.Wait(60s).has_value()) << "the window did not close";
    return text;
  }

  test::TestServer server_;
  fs::path root_;
  fs::path bin_;
};

struct HeldFile {
  const char* name;     // the case
  const char* file;     // below the test's root
  const char* sharing;  // the holder's: "rw" as scanners share, "r", "none"
  const char* after;    // the file whose appearance or change starts the 3 seconds
};

// Test names carry the case's name, not its bytes.
void PrintTo(const HeldFile& held, std::ostream* out) { *out << held.name; }

class HeldFileTest : public WineFilesTest, public ::testing::WithParamInterface<HeldFile> {};

// The holder opens the file before the program starts and holds it for 3 seconds from the
// moment the program is about to use it (its temporary file of the replacement appears, the
// run lock is taken, the run log is saved before the window closes). The run waits for it and
// succeeds with one new log block.
TEST_P(HeldFileTest, RunWaitsForTheHolderAndSucceedsWithOneNewLogBlock) {
  const HeldFile& held = GetParam();
  const std::string holder = (kWindowsBuild / "tests/platform/zered_file_holder.exe").string();
  test::ChildProcess holding({kWine, holder, "hold", WindowsPath(root_ / held.file), held.sharing,
                              "3000", WindowsPath(root_ / held.after)},
                             WineEnvironment());
  ASSERT_EQ(WithoutCarriageReturn(holding.ReadOutputLine(60s).value_or("")), "held");

  ASSERT_NO_FATAL_FAILURE(RunToTheEnd());
  EXPECT_EQ(WithoutCarriageReturn(holding.ReadOutputLine(60s).value_or("(not released)")),
            "released");
  const auto holder_status = holding.Wait(30s);
  EXPECT_TRUE(holder_status && WIFEXITED(*holder_status) && WEXITSTATUS(*holder_status) == 0);

  const TextLines log = SplitLines(Get("bin/proto.txt"));
  ASSERT_EQ(log.size(), 12u) << Get("bin/proto.txt");
  EXPECT_EQ(Get("bin/proto.txt").substr(0, sizeof kEarlierBlock - 1), kEarlierBlock);
  EXPECT_EQ(log[6], "-----");
  EXPECT_THAT(log[11], HasSubstr(" odeslano"));
  const TextLines lines = SplitLines(Get("bin/sa2.txt"));
  EXPECT_THAT(Get("bin/sa.txt"), HasSubstr("LOAD DATA LOCAL INFILE"));
  EXPECT_EQ(test::QueryRows(server_, "velbor", "SELECT COUNT(*) FROM pohledavky2"),
            std::to_string(lines.size()) + "\n");
  EXPECT_THAT(Get("bin/zered.INI"), HasSubstr("FormVersion="));
  for (const auto& [name, content] : test::FolderContents(bin_)) {
    EXPECT_THAT(name, Not(HasSubstr(".tmp"))) << "a temporary file stays";
  }
}

// WritePrivateProfileStringA rewrites zered.INI in place, which a holder that shares writes, as
// scanners do, does not keep out (Wine); one that shares only reads does.
INSTANTIATE_TEST_SUITE_P(
    Files, HeldFileTest,
    ::testing::Values(HeldFile{"InvoiceLines", "bin/sa2.txt", "rw", "bin/sa2.txt.tmp*"},
                      HeldFile{"LoadScript", "bin/sa.txt", "rw", "bin/sa.txt.tmp*"},
                      HeldFile{"RunLog", "bin/proto.txt", "rw", "bin/proto.txt.tmp*"},
                      HeldFile{"WindowSettings", "bin/zered.INI", "r", "bin/proto.txt"},
                      HeldFile{"Table", "data/fap.dbf", "none", "bin/zered.lock"},
                      HeldFile{"MemoFile", "data/fav.fpt", "none", "bin/zered.lock"}),
    [](const ::testing::TestParamInfo<HeldFile>& info) { return std::string(info.param.name); });

// A client library for a 32-bit Windows in the program folder: the box names it and the
// system's reason, not a library that cannot be found.
TEST_F(WineFilesTest, ClientLibraryThatDoesNotLoadIsNamedWithTheSystemsReason) {
  Put("bin/libmariadb.dll", test::Pe32Library());
  const std::string box = FailingRunsBox();
  EXPECT_THAT(box,
              StartsWith("Cannot load library \"" + WindowsPath(bin_ / "libmariadb.dll") + "\". "));
  EXPECT_THAT(box, Not(HasSubstr("%1")));
  EXPECT_EQ(Get("bin/proto.txt"), kEarlierBlock);
}

}  // namespace
}  // namespace zered
