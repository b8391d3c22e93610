// The invoice lines carry the tables' text in 1250, the character set the load statement
// declares, whatever the machine's ANSI and OEM code pages.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dbf/dbf_globals.h"
#include "dbf/tdbf.h"
#include "export/export_progress.h"
#include "export/invoice_line_file.h"
#include "export/table_export.h"
#include "platform/code_page_conversion.h"
#include "platform/regional_settings.h"
#include "support/invoice_tables.h"

namespace zered {
namespace {

class NoProgress : public IExportProgress {
 public:
  void BeginTable(int) override {}
  void AtRecord(int) override {}
};

// "Příliš žluťoučký kůň" in 1250 and in 852.
const char kCzech1250[] = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2";
const char kCzech852[] = "P\xFD\xA1li\xE7 \xA7lu\x9Cou\x9Fk\xEC k\x85\xE5";

struct TableCase {
  uint8_t language_id;
  std::string stored;
  std::string in_1250;
};

// The text of the table cases as the file would hold it: "Müller Café Ångström" in 1252
// (1250 has no "Å"), "Müller Café £5" in 437 (1250 has no "£").
const TableCase kTables[] = {
    {0xC8, kCzech1250, kCzech1250},  // 1250
    {0x00, kCzech1250, kCzech1250},  // no code page mark: counts as 1250
    {0x64, kCzech852, kCzech1250},   // 852, the Czech machines' OEM code page
    {0x03, "M\xFCller Caf\xE9 \xC5ngstr\xF6m", "M\xFCller Caf\xE9 ?ngstr\xF6m"},  // 1252
    {0x01,
     "M\x81ller Caf\x82 \x9C"
     "5",
     "M\xFCller Caf\xE9 ?5"},  // 437
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The text field of the one line that the export writes for a table holding `text` in CISLO
// and a memo-less record otherwise empty.
std::string ExportedText(const TDbfGlobals& globals, const std::string& folder,
                         const TableCase& table) {
  test::InvoiceTable(table.language_id, 30)
      .Values({"1", table.stored, "", "", "", "", "", "", "", "", ""})
      .Write(folder + "fap.dbf");
  TDbf dbf("Dbf1");
  dbf.SetGlobals(globals);
  dbf.SetReadOnly(true);
  dbf.SetFilePath(folder);
  TInvoiceLineFile lines(folder + "sa2.txt", '.');
  NoProgress progress;
  ExportTable(dbf, "fap.dbf", 'P', lines, progress);
  dbf.Close();
  lines.Commit();
  const std::string line = ReadFile(folder + "sa2.txt");
  const size_t start = line.find('|') + 1;
  return line.substr(start, line.find('|', start) - start);
}

TEST(TextCodePageTest, TableTextReachesTheInvoiceLinesIn1250OnEveryMachine) {
  const std::string folder = test::TestFolder("text_code_page");
  TFormatSettings english = TFormatSettings::UsEnglish();  // ANSI 1252, OEM 437
  TFormatSettings greek = english;
  greek.ansi_code_page = 1253;
  greek.oem_code_page = 737;
  const struct {
    const char* name;
    TFormatSettings settings;
  } machines[] = {
      {"Czech", TFormatSettings::Czech()},
      {"English", english},
      {"Greek", greek},
      {"this machine", SystemFormatSettings()},
  };
  for (const auto& machine : machines) {
    const TDbfGlobals globals(machine.settings, EnumSystemCodePages());
    for (const TableCase& table : kTables) {
      EXPECT_EQ(ExportedText(globals, folder, table), table.in_1250)
          << machine.name << ", language driver " << int{table.language_id};
    }
  }
}

}  // namespace
}  // namespace zered
