// The Windows program under Wine in two office conditions: a machine whose ANSI code page is
// not 1250 (Wine with an English locale beside a Czech one), and a server that demands TLS,
// reached through the Windows client library (Schannel). Side by side with the Linux program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/program_folder.h"
#include "support/tls_server.h"
#include "support/unattended_run.h"
#include "support/velbor_database.h"
#include "support/wine_program.h"

namespace zered {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::kWine;
using test::WithoutCarriageReturn;
using ::testing::StartsWith;

const fs::path kWindowsBuild = ZERED_WINDOWS_BUILD;

// "Příliš žluťoučký kůň" and "Müller Café ?ngström" ("Å" is not in 1250) as 1250 bytes.
const char kCzech1250[] = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2";
const char kWest1250[] = "M\xFCller Caf\xE9 ?ngstr\xF6m";

std::vector<std::string> WineEnvironment(const std::string& locale) {
  return test::WineEnvironment(kWindowsBuild / "wine", locale);
}

// Ends the prefix's Wine processes, so that the next program starts with its own locale.
void StopWine() { test::StopWine(WineEnvironment("C.UTF-8"), 30s); }

struct TlsCase {
  const char* name;
  const char* logon;    // lines added to section LogON
  const char* failure;  // the box text's start; none: success
};

class WineOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::WindowsProgramBuilt(kWindowsBuild));
    root_ = test::MakeTestRoot("zered_wine_office_");
    ASSERT_FALSE(root_.empty());
    windows_.emplace(test::WindowsProgramFolder(root_ / "windows", "data"));
    linux_.emplace(root_ / "linux", "data");
    test::InstallWindowsProgram(kWindowsBuild, windows_->Bin());
    linux_->Install(ZERED_EXECUTABLE, "zered");
  }

  void TearDown() override {
    StopWine();
    fs::remove_all(root_);
  }

  void UseServer(const test::TestServer& server, const std::string& logon = "") {
    for (const test::ProgramFolder* folder : {&*windows_, &*linux_}) {
      folder->UseServer(server);
      folder->AddConnectionSettings(logon);
    }
  }

  void UseTables(const char* fixture_case) {
    windows_->UseTables(fixture_case);
    linux_->UseTables(fixture_case);
  }

  void RunLinux() {
    const test::UnattendedRun run = test::RunUnattended(
        linux_->Bin() / "zered", {"QT_QPA_PLATFORM=offscreen", "LC_ALL=cs_CZ.UTF-8"});
    ASSERT_TRUE(run.status.has_value()) << "the Linux run did not end";
    ASSERT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << run.errors;
  }

  // zered.exe /A under `locale`; it ends by itself after a successful run.
  void RunWindows(const std::string& locale) {
    StopWine();
    test::ChildProcess process({kWine, (root_ / "windows/bin/zered.exe").string(), "/A"},
                               WineEnvironment(locale));
    const auto status = process.Wait(180s);
    ASSERT_TRUE(status.has_value()) << "the Windows run did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }

  // zered.exe /A that fails: the text of the box it shows (read and dismissed by the window
  // probe), and the program's line on standard error.
  std::pair<std::string, std::string> FailingWindowsRun() {
    StopWine();
    test::ChildProcess program({kWine, (root_ / "windows/bin/zered.exe").string(), "/A"},
                               WineEnvironment("cs_CZ.UTF-8"));
    const std::string probe = (kWindowsBuild / "tests/win32/window_probe.exe").string();
    const std::string box =
        test::DismissBox(probe, WineEnvironment("cs_CZ.UTF-8"), 90).text.value_or("(no box)");
    test::CloseWindow(probe, WineEnvironment("cs_CZ.UTF-8"));
    std::string error_line;
    for (std::string line; const auto read = program.ReadErrorLine(60s);) {
      line = WithoutCarriageReturn(*read);
      if (line.starts_with("zered: ")) error_line = line;
    }
    EXPECT_TRUE(program.Wait(60s).has_value()) << "the window did not close";
    return {box, error_line};
  }

  // Runs `cases` against a server of its own that demands TLS.
  void RunTlsCases(const std::vector<TlsCase>& cases);

  fs::path root_;
  std::optional<test::ProgramFolder> windows_, linux_;
};

// The rows of both receivables tables as the server holds them, in hexadecimal.
std::string ServerRows(const test::TestServer& server) {
  return test::QueryRows(server, "velbor",
                         "SELECT HEX(CONCAT_WS('|', ID, CISLO, VS, ICO, DIC, TYP, MENA)) FROM "
                         "pohledavky2 ORDER BY TYP, CAST(ID AS UNSIGNED)");
}

void EmptyReceivables(const test::TestServer& server) {
  test::QueryRows(server, "velbor", "TRUNCATE pohledavky2; TRUNCATE pohledavky");
}

// Czech Wine (ANSI 1250) and English Wine (ANSI 1252) give the Linux program's sa2.txt and rows.
TEST_F(WineOfficeTest, InvoiceLinesAreIn1250UnderCzechAndEnglishWindows) {
  test::TestServer server = test::GetTestServer();
  ASSERT_NE(server.port, 0);
  // The tests under Wine run one at a time, after the others, on the fixture's server.
  test::CreateVelborDatabase(server, "velbor");
  UseServer(server);
  for (const char* tables : {"code_pages", "unmarked_and_1252"}) {
    SCOPED_TRACE(tables);
    UseTables(tables);
    EmptyReceivables(server);
    ASSERT_NO_FATAL_FAILURE(RunLinux());
    const std::string rows = ServerRows(server);
    const std::string lines = linux_->File("sa2.txt");
    EXPECT_NE(lines.find(kCzech1250), std::string::npos);
    for (const char* locale : {"cs_CZ.UTF-8", "en_US.UTF-8"}) {
      SCOPED_TRACE(locale);
      EmptyReceivables(server);
      ASSERT_NO_FATAL_FAILURE(RunWindows(locale));
      EXPECT_EQ(windows_->File("sa2.txt"), lines);
      EXPECT_EQ(ServerRows(server), rows);
    }
  }
  EXPECT_NE(windows_->File("sa2.txt").find(kWest1250), std::string::npos);
}

void WineOfficeTest::RunTlsCases(const std::vector<TlsCase>& cases) {
  test::TlsServer tls((root_ / "tls").string());
  ASSERT_NE(tls.Info().port, 0);
  test::CreateVelborDatabase(tls.Info(), "velbor");
  fs::copy_file(tls.CaFile(), root_ / "windows/ca.pem");
  fs::copy_file(tls.OtherCaFile(), root_ / "windows/other-ca.pem");
  UseTables("receivables");
  for (const TlsCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseServer(tls.Info(), c.logon);
    fs::remove(root_ / "windows/bin/proto.txt");
    EmptyReceivables(tls.Info());
    if (c.failure == nullptr) {
      ASSERT_NO_FATAL_FAILURE(RunWindows("cs_CZ.UTF-8"));
      EXPECT_EQ(test::QueryRows(tls.Info(), "velbor", "SELECT COUNT(*) FROM pohledavky"), "5\n");
      EXPECT_TRUE(fs::exists(root_ / "windows/bin/proto.txt"));
      continue;
    }
    const auto [box, error_line] = FailingWindowsRun();
    EXPECT_THAT(box, StartsWith(c.failure));
    EXPECT_EQ(error_line, "zered: " + box);
    EXPECT_FALSE(fs::exists(root_ / "windows/bin/proto.txt"));
    EXPECT_EQ(test::QueryRows(tls.Info(), "velbor", "SELECT COUNT(*) FROM pohledavky"), "0\n");
  }
}

// The whole run goes over TLS through Schannel (the statements and the local file as well as
// the login); the library's non-blocking calls bypass Schannel and would lose the session right
// after the login. A plain login is refused by the server.
TEST_F(WineOfficeTest, SchannelRunsOverTlsAndAPlainLoginIsRefused) {
  RunTlsCases({
      {"WithoutSsl", "",
       "SQL Error: Access denied for user 'zered_admin'@'localhost' (using password: YES)"},
      {"Ssl", "SSL=1\r\n", nullptr},
  });
}

// Where Wine differs from Windows: for a CA file the client library creates a certificate chain
// engine whose configuration has the Windows 8 size (with dwExclusiveFlags, hExclusiveRoot set),
// which Windows documents from Windows 8 on; Wine 8 refuses that size with E_INVALIDARG and
// accepts only the older ones. So under Wine every SSLCA fails before the server's certificate
// is looked at, the right CA as well as another one, and whether a certificate verifies cannot
// be shown here (the Linux build shows it). What Wine does show: such a failure is clean, with a
// box, nothing logged and nothing loaded, and never a fallback to plain text.
TEST_F(WineOfficeTest, WineRefusesTheChainEngineOfACaFileSoTheRunFailsCleanly) {
  const char kWineChainEngineFailure[] =
      "SQL Error: TLS/SSL error: CertCreateCertificateChainEngine failed. Invalid parameter.";
  RunTlsCases({
      {"SslWithTheRightCa", "SSL=1\r\nSSLCA=ca.pem\r\n", kWineChainEngineFailure},
      {"SslWithAnotherCa", "SSL=1\r\nSSLCA=other-ca.pem\r\n", kWineChainEngineFailure},
  });
}

}  // namespace
}  // namespace zered
