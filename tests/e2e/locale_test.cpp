// The invoice lines reach the server in 1250 whatever the machine's locale: the same tables,
// run unattended under Czech, English and C.UTF-8 locales, give the same sa2.txt bytes and the
// same rows.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/folder_contents.h"
#include "support/private_server.h"
#include "support/velbor_database.h"

namespace zered {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// "Příliš žluťoučký kůň" and "Müller Café ?ngström" ("Å" is not in 1250) as 1250 bytes.
const char kCzech1250[] = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2";
const char kWest1250[] = "M\xFCller Caf\xE9 ?ngstr\xF6m";

class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zered_locale_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    bin_ = root_ / "bin";
    data_ = root_ / "data";
    fs::create_directories(bin_);
    fs::create_directories(data_);
    fs::copy_file(ZERED_EXECUTABLE, bin_ / "zered");
    std::ofstream(bin_ / "zered.INI", std::ios::binary)
        << "[TForm1]\r\nLMDBrowseEdit1_Path=" << data_.string() << "/\r\n";
    // The database "velbor" that the program names: on a server of this test alone.
    server_ = std::make_unique<test::PrivateServer>(std::string(ZERED_TEST_BINARY_DIR) +
                                                    "/mariadb_locales");
    ASSERT_NE(server_->Info().port, 0);
    test::CreateVelborDatabase(server_->Info(), "velbor");
    test::WriteConnectionSettings(root_.string() + "/", server_->Info());
  }

  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }

  void UseTables(const char* fixture_case) {
    for (const auto& entry :
         fs::directory_iterator(fs::path(ZERED_TEST_FIXTURES) / "e2e" / fixture_case)) {
      fs::copy_file(entry.path(), data_ / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    }
  }

  // An unattended run under `locale`; the rows of both receivables tables in hexadecimal.
  std::string RunUnder(const std::string& locale) {
    test::QueryRows(server_->Info(), "velbor", "TRUNCATE pohledavky2; TRUNCATE pohledavky");
    test::ChildProcess process({(bin_ / "zered").string(), "/A"},
                               {"LC_ALL=" + locale, "LANG=" + locale});
    const std::string errors = process.ReadErrorToEnd(120s);
    const auto status = process.Wait(10s);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << locale << errors;
    return test::QueryRows(
        server_->Info(), "velbor",
        "SELECT HEX(CONCAT_WS('|', ID, CISLO, VS, ICO, DIC, TYP)) FROM pohledavky2 ORDER BY TYP, "
        "CAST(ID AS UNSIGNED)");
  }

  std::unique_ptr<test::PrivateServer> server_;
  fs::path root_, bin_, data_;
};

TEST_F(LocaleTest, SameInvoiceLinesAndRowsUnderEveryLocale) {
  for (const char* tables : {"code_pages", "unmarked_and_1252"}) {
    SCOPED_TRACE(tables);
    UseTables(tables);
    const std::string rows = RunUnder("cs_CZ.UTF-8");
    const std::string lines = test::ReadFileBytes(bin_ / "sa2.txt");
    ASSERT_NE(lines.find(kCzech1250), std::string::npos) << lines;
    if (std::string(tables) == "unmarked_and_1252") {
      EXPECT_NE(lines.find(kWest1250), std::string::npos) << lines;
    }
    for (const char* locale : {"en_US.UTF-8", "C.UTF-8", "de_DE.UTF-8"}) {
      SCOPED_TRACE(locale);
      EXPECT_EQ(RunUnder(locale), rows);
      EXPECT_EQ(test::ReadFileBytes(bin_ / "sa2.txt"), lines);
    }
  }
}

}  // namespace
}  // namespace zered
