// The Windows program at work under Wine: zered.exe /A from the Windows build (and from the
// release archive, unpacked as an office would), against the private MariaDB server on
// loopback, side by side with the Linux program on the same tables. Boxes are read and
// answered by the window probe, a console program in the same Wine prefix.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "base/text_lines.h"
#include "support/child_process.h"
#include "support/folder_contents.h"
#include "support/program_folder.h"
#include "support/unattended_run.h"
#include "support/velbor_database.h"
#include "support/wine_program.h"

namespace zered {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::kWine;
using test::ProgramFolder;
using test::WindowsPath;
using test::WineEnvironment;
using test::WithoutCarriageReturn;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const fs::path kWindowsBuild = ZERED_WINDOWS_BUILD;

// The data folder's name on this machine (UTF-8), and as the Windows program writes it (1250).
const char kDataName[] = "účetní data";
const char kDataNameAnsi[] =
    "\xFA\xE8"
    "etn\xED"
    " data";

std::string WindowsDataFolder(const fs::path& root) {
  return WindowsPath(root) + "\\" + kDataNameAnsi + "\\";
}

struct Box {
  std::string title;
  std::string text;
  std::string error_line;  // what the program wrote to its standard error about it
};

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = test::GetTestServer();
    ASSERT_NE(server_.port, 0);
    ASSERT_TRUE(test::WindowsProgramBuilt(kWindowsBuild));
    // The program names the database "velbor"; the tests under Wine run one at a time, after
    // the others.
    database_ = "velbor";
    test::CreateVelborDatabase(server_, database_);
    server_.database = database_;
    root_ = test::MakeTestRoot("zered_wine_");
    ASSERT_FALSE(root_.empty());
    // Accounting folders have Czech names; on Windows the settings file holds them in 1250.
    windows_ = std::make_unique<ProgramFolder>(root_ / "windows", kDataName,
                                               WindowsDataFolder(root_ / "windows"));
    linux_ = std::make_unique<ProgramFolder>(root_ / "linux", kDataName);
    test::InstallWindowsProgram(kWindowsBuild, windows_->Bin());
    linux_->Install(ZERED_EXECUTABLE, "zered");
    windows_->UseServer(server_);
    linux_->UseServer(server_);
  }

  void TearDown() override { fs::remove_all(root_); }

  std::string Query(const std::string& sql) { return test::QueryRows(server_, database_, sql); }

  // Rows of both receivables tables as the server holds them, bytes in hexadecimal so that
  // nothing is lost in the client's conversion.
  std::string ServerRows() {
    return Query(
               "SELECT HEX(CONCAT_WS('|', ID, CISLO, VS, VYSTAVENI, SPLATNOST, DATUHRADY, CASTKA, "
               "ZBYVA, CMCELKEM, ICO, DIC, TYP, MENA, CM)) FROM pohledavky2 ORDER BY TYP, "
               "CAST(ID AS UNSIGNED)") +
           Query(
               "SELECT HEX(CONCAT_WS('|', CFAKT, VS, TYP, ICO, SPLATNOST, VYSTAVENI, PLNENI, "
               "CASTKA, ZAPLACENO, DATUHRADY, DIC, KODPAR, NAZEVPODNI, POSTA, DEALER)) FROM "
               "pohledavky ORDER BY TYP, CFAKT");
  }

  // The Linux program's unattended run, which the Windows one is measured against.
  void RunLinux() {
    const test::UnattendedRun run = test::RunUnattended(
        linux_->Bin() / "zered", {"QT_QPA_PLATFORM=offscreen", "LC_ALL=cs_CZ.UTF-8"});
    ASSERT_TRUE(run.status.has_value()) << "the Linux run did not end";
    ASSERT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << run.errors;
  }

  // zered.exe /A in `folder`; it ends by itself after a successful run.
  void RunWindows(const ProgramFolder& folder, const fs::path& prefix) {
    test::ChildProcess process({kWine, (folder.Bin() / "zered.exe").string(), "/A"},
                               WineEnvironment(prefix));
    const auto status = process.Wait(180s);
    ASSERT_TRUE(status.has_value()) << "the Windows run did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }

  // zered.exe /A that fails: the box it shows, read and dismissed, then the window closed.
  Box FailingWindowsRun() {
    const fs::path prefix = kWindowsBuild / "wine";
    test::ChildProcess program({kWine, (windows_->Bin() / "zered.exe").string(), "/A"},
                               WineEnvironment(prefix));
    const std::string probe = (kWindowsBuild / "tests/win32/window_probe.exe").string();
    const test::ProbedBox probed = test::DismissBox(probe, WineEnvironment(prefix), 90);
    Box box;
    box.title = probed.title.value_or("(no box)");
    box.text = probed.text.value_or("");
    test::CloseWindow(probe, WineEnvironment(prefix));
    // Wine hands the program this process's pipe as its standard error handle, as a
    // scheduler's redirection would on Windows; the program's line ends in CR LF there.
    for (const std::string& line : SplitLines(program.ReadErrorToEnd(60s))) {
      if (line.rfind("zered: ", 0) == 0) box.error_line = WithoutCarriageReturn(line);
    }
    EXPECT_TRUE(program.Wait(60s).has_value()) << "the window did not close";
    return box;
  }

  // The Windows run log: `blocks` record blocks in the format Wine's Czech settings report
  // (short date "d. M. yyyy", long time "H:mm:ss").
  static void ExpectWindowsRunLog(const std::string& log, size_t blocks) {
    const TextLines lines = SplitLines(log);
    ASSERT_EQ(lines.size(), 6 * blocks) << log;
    const std::string stamp = R"(\d{1,2}\. \d{1,2}\. \d{4}( \d{1,2}:\d{2}:\d{2})?)";
    const std::string expected[] = {"-----",
                                    stamp,
                                    stamp + " IN: \\d+",
                                    stamp + " OUT: \\d+",
                                    stamp + " add",
                                    stamp + " odeslano"};
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i % 6]))) << lines[i];
    }
  }

  test::TestServer server_;
  std::string database_;
  fs::path root_;
  std::unique_ptr<ProgramFolder> windows_, linux_;
};

class SameAsLinuxTest : public WineTest, public ::testing::WithParamInterface<const char*> {};

// The worked example with its partners and dealers, text with "|", backslashes and line
// breaks, Czech text from 852 and 1250 tables: the same files and the same rows on the server.
TEST_P(SameAsLinuxTest, InvoiceLinesLoadScriptAndRowsEqualTheLinuxBuilds) {
  windows_->UseTables(GetParam());
  linux_->UseTables(GetParam());
  ASSERT_NO_FATAL_FAILURE(RunLinux());
  const std::string rows = ServerRows();
  Query("TRUNCATE pohledavky2; TRUNCATE pohledavky");

  ASSERT_NO_FATAL_FAILURE(RunWindows(*windows_, kWindowsBuild / "wine"));
  EXPECT_EQ(windows_->File("sa2.txt"), linux_->File("sa2.txt"));
  EXPECT_EQ(windows_->File("sa.txt"), linux_->File("sa.txt"));
  EXPECT_EQ(ServerRows(), rows);
  ExpectWindowsRunLog(windows_->File("proto.txt"), 1);

  // A second run reloads the tables and adds its own block to the run log.
  ASSERT_NO_FATAL_FAILURE(RunWindows(*windows_, kWindowsBuild / "wine"));
  EXPECT_EQ(ServerRows(), rows);
  ExpectWindowsRunLog(windows_->File("proto.txt"), 2);
}

INSTANTIATE_TEST_SUITE_P(Tables, SameAsLinuxTest,
                         ::testing::Values("receivables", "special_text", "code_pages"));

TEST_F(WineTest, MissingIssuedInvoicesTableIsShownAndNothingIsWritten) {
  windows_->UseTables("receivables");
  fs::remove(windows_->Data() / "fav.dbf");
  const Box box = FailingWindowsRun();
  EXPECT_EQ(box.title, "zered");  // the program's name as its file is named
  EXPECT_EQ(box.text,
            "Open: file not found: \"" + WindowsDataFolder(root_ / "windows") + "fav.dbf\".");
  EXPECT_FALSE(fs::exists(windows_->Bin() / "proto.txt"));
  EXPECT_FALSE(fs::exists(windows_->Bin() / "sa2.txt"));
}

TEST_F(WineTest, WrongPasswordIsShownAndNothingIsLogged) {
  windows_->UseTables("receivables");
  windows_->UseServer(server_, 0, "wrong");
  const Box box = FailingWindowsRun();
  EXPECT_EQ(box.title, "zered");  // the program's name as its file is named
  EXPECT_THAT(box.text, StartsWith("SQL Error: Access denied for user '" + server_.admin_user));
  EXPECT_EQ(box.error_line, "zered: " + box.text);
  EXPECT_FALSE(fs::exists(windows_->Bin() / "proto.txt"));
}

// A server that asks for another file than the load statement names gets nothing of it.
TEST_F(WineTest, HostileServerAskingForOtherFilesGetsNothing) {
  windows_->UseTables("receivables");
  const fs::path secret = root_ / "secret.txt";
  std::ofstream(secret, std::ios::binary) << "TOP-SECRET-CONTENT";
  const fs::path capture = root_ / "capture.bin";
  test::ChildProcess rogue({"python3", fs::path(ZERED_SOURCE_DIR) / "tests/sql/rogue_server.py",
                            WindowsPath(secret), capture.string()});
  const int port = std::stoi(rogue.ReadOutputLine(10s).value_or("0"));
  ASSERT_NE(port, 0);
  windows_->UseServer(server_, port);
  const Box box = FailingWindowsRun();
  EXPECT_THAT(box.text, HasSubstr("which the statement does not name; the request was refused"));
  EXPECT_EQ(test::ReadFileBytes(capture), "");
}

// As a new office: the release archive unpacked into an empty folder, a Wine prefix of its own.
TEST_F(WineTest, ReleaseArchiveRunsInAFreshPrefixAsTheLinuxBuildDoes) {
  const fs::path archive = ZERED_RELEASE_ARCHIVE;
  ASSERT_TRUE(fs::exists(archive)) << "build the release archives first (scripts/package)";
  const fs::path office = root_ / "office";
  fs::create_directories(office);
  test::ChildProcess unzip({"python3", "-m", "zipfile", "-e", archive.string(), office.string()});
  ASSERT_TRUE(unzip.Wait(60s).has_value());
  // The archive brings its own layout: zered/bin with the program, settings one folder above.
  ASSERT_TRUE(fs::exists(office / "zered/bin/zered.exe"));
  ASSERT_TRUE(fs::exists(office / "zered/bin/libmariadb.dll"));
  ASSERT_TRUE(fs::exists(office / "zered/velbor05.ini"));
  ProgramFolder unpacked(office / "zered", kDataName, WindowsDataFolder(office / "zered"));
  unpacked.UseServer(server_);
  unpacked.UseTables("receivables");
  linux_->UseTables("receivables");
  ASSERT_NO_FATAL_FAILURE(RunLinux());
  const std::string rows = ServerRows();
  Query("TRUNCATE pohledavky2; TRUNCATE pohledavky");

  ASSERT_NO_FATAL_FAILURE(RunWindows(unpacked, root_ / "wine"));
  EXPECT_EQ(unpacked.File("sa2.txt"), linux_->File("sa2.txt"));
  EXPECT_EQ(unpacked.File("sa.txt"), linux_->File("sa.txt"));
  EXPECT_EQ(ServerRows(), rows);
  ExpectWindowsRunLog(unpacked.File("proto.txt"), 1);
  test::StopWine(WineEnvironment(root_ / "wine"), 30s);
}

}  // namespace
}  // namespace zered
