// The invoice lines reach the server in 1250 whatever the machine's locale: the same tables,
// run unattended under Czech, English and C.UTF-8 locales, give the same sa2.txt bytes and the
// same rows.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "support/folder_contents.h"
#include "support/private_server.h"
#include "support/program_folder.h"
#include "support/unattended_run.h"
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
    root_ = test::MakeTestRoot("zered_locale_");
    ASSERT_FALSE(root_.empty());
    folder_.emplace(root_, "data");
    bin_ = folder_->Bin();
    folder_->Install(ZERED_EXECUTABLE, "zered");
    // The database "velbor" that the program names: on a server of this test alone.
    server_ = std::make_unique<test::PrivateServer>(std::string(ZERED_TEST_BINARY_DIR) +
                                                    "/mariadb_locales");
    ASSERT_NE(server_->Info().port, 0);
    test::CreateVelborDatabase(server_->Info(), "velbor");
    folder_->UseServer(server_->Info());
  }

  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }

  void UseTables(const char* fixture_case) { folder_->UseTables(fixture_case); }

  // An unattended run under `locale`; the rows of both receivables tables in hexadecimal.
  std::string RunUnder(const std::string& locale) {
    test::QueryRows(server_->Info(), "velbor", "TRUNCATE pohledavky2; TRUNCATE pohledavky");
    const test::UnattendedRun run =
        test::RunUnattended(bin_ / "zered", {"LC_ALL=" + locale, "LANG=" + locale});
    EXPECT_TRUE(run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0)
        << locale << run.errors;
    return test::QueryRows(
        server_->Info(), "velbor",
        "SELECT HEX(CONCAT_WS('|', ID, CISLO, VS, ICO, DIC, TYP)) FROM pohledavky2 ORDER BY TYP, "
        "CAST(ID AS UNSIGNED)");
  }

  std::unique_ptr<test::PrivateServer> server_;
  fs::path root_, bin_;
  std::optional<test::ProgramFolder> folder_;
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
