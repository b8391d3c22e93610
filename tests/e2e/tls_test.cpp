// Encrypted connections as an office sets them up in velbor05.ini: the program, started with
// /A, against a server that accepts nothing but TLS.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "base/text_lines.h"
#include "support/child_process.h"
#include "support/folder_contents.h"
#include "support/tls_server.h"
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
    std::string pattern = (fs::temp_directory_path() / "zered_tls_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    bin_ = root_ / "bin";
    const fs::path data = root_ / "data";
    fs::create_directories(bin_);
    fs::create_directories(data);
    fs::copy_file(ZERED_EXECUTABLE, bin_ / "zered");
    for (const auto& entry :
         fs::directory_iterator(fs::path(ZERED_TEST_FIXTURES) / "e2e" / "receivables")) {
      fs::copy_file(entry.path(), data / entry.path().filename());
    }
    std::ofstream(bin_ / "zered.INI", std::ios::binary)
        << "[TForm1]\r\nLMDBrowseEdit1_Path=" << data.string() << "/\r\n";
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
    test::WriteConnectionSettings(root_.string() + "/", server);
    std::ofstream(root_ / "velbor05.ini", std::ios::binary | std::ios::app) << c.logon;
    test::QueryRows(server, "velbor", "TRUNCATE pohledavky2; TRUNCATE pohledavky");

    test::ChildProcess process({(bin_ / "zered").string(), "/A"});
    if (c.failure == nullptr) {
      const std::string errors = process.ReadErrorToEnd(120s);
      const auto status = process.Wait(10s);
      ASSERT_TRUE(status.has_value()) << "the run did not end";
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << errors;
      EXPECT_EQ(SplitLines(test::ReadFileBytes(bin_ / "proto.txt")).size(), 6u);
      EXPECT_EQ(test::QueryRows(server, "velbor", "SELECT COUNT(*) FROM pohledavky"), "5\n");
      return;
    }
    std::optional<std::string> line;
    while ((line = process.ReadErrorLine(90s)) && !line->starts_with("zered:")) {
    }
    ASSERT_TRUE(line.has_value()) << "no line on standard error";
    EXPECT_THAT(*line, StartsWith(c.failure));
    process.Kill();
    EXPECT_FALSE(fs::exists(bin_ / "proto.txt"));
    EXPECT_EQ(test::QueryRows(server, "velbor", "SELECT COUNT(*) FROM pohledavky"), "0\n");
  }

  std::unique_ptr<test::TlsServer> server_;
  fs::path root_, bin_;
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
