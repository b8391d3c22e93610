// Encrypted connections as an office sets them up in velbor05.ini: the program, started with
// /A, against a server that accepts nothing but TLS.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/text_lines.h"
#include "support/child_process.h"
#include "support/folder_contents.h"
#include "support/program_folder.h"
#include "support/tls_server.h"
#include "support/unattended_run.h"
#include "support/velbor_database.h"

namespace zered {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::StartsWith;

struct TlsCase {
  const char* name;
  const char* logon;    // lines added to section LogON
  const char* failure;  // the start of the program's line on standard error; none: success
};

// One server that demands TLS for all cases: it takes seconds to start.
class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTestRoot("zered_tls_");
    ASSERT_FALSE(root_.empty());
    folder_.emplace(root_, "data");
    bin_ = folder_->Bin();
    folder_->Install(ZERED_EXECUTABLE, "zered");
    folder_->UseTables("receivables");
    server_ = std::make_unique<test::TlsServer>((root_ / "server").string());
    ASSERT_NE(server_->Info().port, 0);
    test::CreateVelborDatabase(server_->Info(), "velbor");
    // The certificates sit beside velbor05.ini, which names them relative to its folder.
    fs::create_directories(root_ / "certs");
    fs::copy_file(server_->CaFile(), root_ / "certs/ca.pem");
    fs::copy_file(server_->OtherCaFile(), root_ / "certs/other-ca.pem");
  }

  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }

  // One unattended run with `c`'s settings.
  void Run(const TlsCase& c) {
    const test::TestServer& server = server_->Info();
    fs::remove(bin_ / "proto.txt");
    folder_->UseServer(server);
    folder_->AddConnectionSettings(c.logon);
    test::QueryRows(server, "velbor", "TRUNCATE pohledavky2; TRUNCATE pohledavky");

    if (c.failure == nullptr) {
      const test::UnattendedRun run = test::RunUnattended(bin_ / "zered");
      ASSERT_TRUE(run.status.has_value()) << "the run did not end";
      EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << run.errors;
      EXPECT_EQ(SplitLines(test::ReadFileBytes(bin_ / "proto.txt")).size(), 6u);
      EXPECT_EQ(test::QueryRows(server, "velbor", "SELECT COUNT(*) FROM pohledavky"), "5\n");
      return;
    }
    test::ChildProcess process({(bin_ / "zered").string(), "/A"});
    const std::optional<std::string> line = test::ProgramLine(process, 90s);
    ASSERT_TRUE(line.has_value()) << "no line on standard error";
    EXPECT_THAT(*line, StartsWith(c.failure));
    process.Kill();
    EXPECT_FALSE(fs::exists(bin_ / "proto.txt"));
    EXPECT_EQ(test::QueryRows(server, "velbor", "SELECT COUNT(*) FROM pohledavky"), "0\n");
  }

  std::unique_ptr<test::TlsServer> server_;
  fs::path root_, bin_;
  std::optional<test::ProgramFolder> folder_;
};

TEST_F(TlsTest, RunSucceedsOnlyOverAnEncryptedConnectionThatVerifiesWhenACaIsGiven) {
  const TlsCase cases[] = {
      // The server's answer to a plain connection reads like a wrong password.
      {"WithoutSsl", "",
       "zered: SQL Error: Access denied for user 'zered_admin'@'localhost' (using password: "
       "YES)"},
      {"Ssl", "SSL=1\r\n", nullptr},
      {"SslWithTheRightCa", "SSL=1\r\nSSLCA=certs/ca.pem\r\n", nullptr},
      {"SslWithAnotherCa", "SSL=1\r\nSSLCA=certs/other-ca.pem\r\n",
       "zered: SQL Error: TLS/SSL error: self-signed certificate in certificate chain"},
      {"MissingCaFile", "SSL=1\r\nSSLCA=certs/none.pem\r\n", "zered: SQL Error: "},
  };
  for (const TlsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c);
  }
}

}  // namespace
}  // namespace zered
