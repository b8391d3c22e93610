/*
 * Tests the export of invoice tables into the line file sa2.txt. Each test writes dBase tables
 * into a folder of its own, walks them with ExportTable into one TInvoiceLineFile, commits it and
 * compares the file's bytes. Every test runs once with a point and once with a comma as the
 * reader's decimal separator, against the same expected text, so the written numbers always use a
 * point. RecordingProgress keeps the progress calls as text, so the counts and record numbers a
 * walk reports can be checked as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "dbf/tdbf.h"
#include "export/export_progress.h"
#include "export/invoice_line_file.h"
#include "export/table_export.h"
#include "support/dbf_builder.h"
#include "support/invoice_tables.h"

namespace zered {
namespace {

using test::DbfBuilder;
using test::InvoiceTable;
using test::LittleEndian;

// A file that was never written reads as "<missing>", so it cannot be mistaken for an empty
// export.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The double's bits as 8 little-endian bytes, the raw content the tests give to the builder's 'B'
// fields.
std::string Double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return LittleEndian(bits, 8);
}

// Records what the walk reports.
class RecordingProgress : public IExportProgress {
 public:
  // A table of 3 records whose record 2 is deleted leaves "max=3 1 3 ".
  void BeginTable(int record_count) override {
    events += "max=" + std::to_string(record_count) + " ";
  }
  void AtRecord(int record_number) override { events += std::to_string(record_number) + " "; }
  std::string events;
};

// The parameter is the decimal separator, given both to the reader's format settings and to the
// line file.
class InvoiceExportTest : public ::testing::TestWithParam<char> {
 protected:
  void SetUp() override {
    // A parameterized test's name carries a '/' (such as "Name/point"), which is replaced so that
    // the name stays one folder name.
    std::string name = std::string("invoice_export_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder_ = test::TestFolder(name);
    dbf_.SetReadOnly(true);
    dbf_.SetTableLevel(25);
    dbf_.SetFilePath(folder_);
    TFormatSettings settings = TFormatSettings::UsEnglish();
    settings.decimal_separator = GetParam();
    dbf_.SetFormatSettings(settings);
  }

  // Exports the tables in order with their type letters; returns the file's content.
  std::string Export(const std::vector<std::pair<std::string, char>>& tables,
                     std::vector<int>* counts = nullptr) {
    // One line file for every table, committed only after the last one; closing the cursor after
    // each table lets the next ExportTable open the next name.
    TInvoiceLineFile lines(folder_ + "sa2.txt", GetParam());
    for (const auto& [name, type_letter] : tables) {
      const int visited = ExportTable(dbf_, name, type_letter, lines, progress_);
      if (counts) counts->push_back(visited);
      dbf_.Close();
    }
    lines.Commit();
    return ReadFile(folder_ + "sa2.txt");
  }

  std::string folder_;
  TDbf dbf_{"Dbf1"};
  RecordingProgress progress_;
};

INSTANTIATE_TEST_SUITE_P(DecimalSeparators, InvoiceExportTest, ::testing::Values('.', ','),
                         [](const auto& info) { return info.param == '.' ? "point" : "comma"; });

TEST_P(InvoiceExportTest, WritesOneLinePerVisibleRecordFapBeforeFav) {
  InvoiceTable()
      .Values({"1", "FP-001", "2017001", "20170411", "20170425", "", "12100.50", "0.00", "",
               "25596641", "CZ25596641"})
      .Values({"2", "FP-002", "", "", "", "", "-1250.50", "", "", "", ""}, /*deleted=*/true)
      .Values({"3", "  FP-003", "7", "20170502", "", "20170510", "-1250.50", "1.25", "3", "1", ""})
      .Write(folder_ + "fap.dbf");
  InvoiceTable()
      .Values({"10", "FV-100", "2017100", "20170601", "20170615", "", "25000.00", "25000.00",
               "25000.00", "25596641", "CZ25596641"})
      .Write(folder_ + "fav.dbf");

  std::vector<int> counts;
  // fap has 3 records with record 2 deleted, so the counts are 2 and 1. BeginTable gets all 3, and
  // AtRecord gets the physical numbers 1 and 3. Empty dates are written as 1899-12-30 and empty
  // amounts as 0, trailing zeros are dropped (12100.50 as 12100.5), and the leading spaces of "
  // FP-003" are kept.
  EXPECT_EQ(Export({{"fap.dbf", 'P'}, {"fav.dbf", 'V'}}, &counts),
            "1|FP-001|2017001|2017-04-11|2017-04-25|1899-12-30|12100.5|0|0|25596641|CZ25596641"
            "|P|CZK\r\n"
            "3|  FP-003|7|2017-05-02|1899-12-30|2017-05-10|-1250.5|1.25|3|1||P|CZK\r\n"
            "10|FV-100|2017100|2017-06-01|2017-06-15|1899-12-30|25000|25000|25000|25596641"
            "|CZ25596641|V|CZK\r\n");
  EXPECT_EQ(counts, (std::vector<int>{2, 1}));
  EXPECT_EQ(progress_.events, "max=3 1 3 max=1 1 ");
}

TEST_P(InvoiceExportTest, WritesNumbersInTheGeneralFormatWithAPoint) {
  struct Case {
    double value;
    const char* written;
  };
  // Below 0.0001 and from 16 digits on, the exponent form is used; 1234567890123456 is rounded to
  // 15 significant digits.
  const Case cases[] = {
      {0.00005, "5E-5"},
      {0.0001, "0.0001"},
      {2.5e15, "2.5E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {-0.000012345, "-1.2345E-5"},
      {999999999999999.0, "999999999999999"},
  };
  DbfBuilder table;
  table.Field("ID", 'C', 2).Field("CISLO", 'C', 2).Field("VARSYM", 'C', 2);
  table.Field("DATUM", 'D', 8).Field("DATSPLAT", 'D', 8).Field("DATLIKV", 'D', 8);
  table.Field("KCCELKEM", 'B', 8).Field("KCLIKV", 'B', 8).Field("CMCELKEM", 'B', 8);
  table.Field("ICO", 'C', 2).Field("DIC", 'C', 2);
  // Each row puts the value in KCCELKEM, its negation in KCLIKV and zero in CMCELKEM.
  for (const Case& c : cases) {
    table.Values({"", "", "", "", "", "", Double(c.value), Double(-c.value), Double(0), "", ""});
  }
  table.Write(folder_ + "fap.dbf");

  // getline drops the "\n", so each expected line keeps its "\r".
  std::istringstream lines(Export({{"fap.dbf", 'P'}}));
  for (const Case& c : cases) {
    std::string line;
    std::getline(lines, line);
    // The expected negation removes a leading minus or adds one.
    const std::string negated = c.written[0] == '-' ? c.written + 1 : std::string("-") + c.written;
    EXPECT_EQ(line, std::string("|||1899-12-30|1899-12-30|1899-12-30|") + c.written + "|" +
                        negated + "|0|||P|CZK\r")
        << c.value;
  }
}

TEST_P(InvoiceExportTest, EscapesTextThatWouldBreakTheLoadStatement) {
  InvoiceTable()
      .Values({"1", "A|B\\C", "x\r\ny", "", "", "", "", "", "", "\\N", "D|"})
      .Write(folder_ + "fap.dbf");
  // "|" and "\" get a backslash and CR LF become "\r\n", so no value can end a field or a line
  // early. "\N" becomes "\\N" so that the load does not read it as NULL.
  EXPECT_EQ(Export({{"fap.dbf", 'P'}}),
            "1|A\\|B\\\\C|x\\r\\ny|1899-12-30|1899-12-30|1899-12-30|0|0|0|\\\\N|D\\||P|CZK\r\n");
}

TEST_P(InvoiceExportTest, AMissingFieldFailsAtTheFirstRecordOnly) {
  DbfBuilder table;
  table.Field("ID", 'N', 10).Field("CISLO", 'C', 20).Field("VARSYM", 'C', 10);
  table.Field("DATUM", 'D', 8).Field("DATSPLAT", 'D', 8).Field("DATLIKV", 'D', 8);
  table.Field("KCCELKEM", 'N', 15, 2).Field("KCLIKV", 'N', 15, 2).Field("CMCELKEM", 'N', 15, 2);
  table.Field("ICO", 'C', 12);
  // An empty table reads no field, so it exports nothing and raises no error.
  table.Write(folder_ + "fap.dbf");  // empty: no field is asked for
  EXPECT_EQ(Export({{"fap.dbf", 'P'}}), "");

  // With one record, the missing DIC field is reported under the cursor's name "Dbf1".
  table.Values({"1", "", "", "", "", "", "", "", "", ""}).Write(folder_ + "fap.dbf");
  TInvoiceLineFile lines(folder_ + "sa2.txt", GetParam());
  try {
    ExportTable(dbf_, "fap.dbf", 'P', lines, progress_);
    FAIL() << "no failure";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Dbf1: Field 'DIC' not found");
  }
}

// One line file over tables of other field orders, one cursor opened again and another one:
// every line takes its values from the fields of the table it is built from.
TEST_P(InvoiceExportTest, EachTableIsReadThroughItsOwnFields) {
  // fav stores the same fields in reverse order plus an extra X, and fap comes a second time after
  // the cursor was closed: each line is built from the fields of its own table, looked up by name.
  InvoiceTable()
      .Values({"1", "A", "", "20170411", "", "", "1.5", "", "", "", ""})
      .Write(folder_ + "fap.dbf");
  DbfBuilder reordered;
  reordered.Field("DIC", 'C', 14).Field("ICO", 'C', 12).Field("X", 'C', 3);
  reordered.Field("CMCELKEM", 'N', 15, 2).Field("KCLIKV", 'N', 15, 2).Field("KCCELKEM", 'N', 15, 2);
  reordered.Field("DATLIKV", 'D', 8).Field("DATSPLAT", 'D', 8).Field("DATUM", 'D', 8);
  reordered.Field("VARSYM", 'C', 10).Field("CISLO", 'C', 20).Field("ID", 'N', 10);
  reordered.Values({"CZ2", "2", "x", "3", "2", "1", "", "", "20170502", "v", "B", "2"})
      .Write(folder_ + "fav.dbf");
  EXPECT_EQ(Export({{"fap.dbf", 'P'}, {"fav.dbf", 'V'}, {"fap.dbf", 'P'}}),
            "1|A||2017-04-11|1899-12-30|1899-12-30|1.5|0|0|||P|CZK\r\n"
            "2|B|v|2017-05-02|1899-12-30|1899-12-30|1|2|3|2|CZ2|V|CZK\r\n"
            "1|A||2017-04-11|1899-12-30|1899-12-30|1.5|0|0|||P|CZK\r\n");

  // A second cursor, opened and destroyed here, adds a line. The closed dbf_ is then refused, with
  // the message naming the first field that is asked for.
  TInvoiceLineFile lines(folder_ + "sa2.txt", GetParam());
  {
    TDbf other("Dbf1");
    other.SetReadOnly(true);
    other.SetFilePath(folder_);
    other.SetTableName("fav.dbf");
    other.Open();
    lines.AddRecord(other, 'V');
  }
  ExportTable(dbf_, "fap.dbf", 'P', lines, progress_);
  // A closed table has no fields left to read.
  dbf_.Close();
  try {
    lines.AddRecord(dbf_, 'P');
    FAIL() << "no failure";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Dbf1: Field 'id' not found");
  }
}

TEST_P(InvoiceExportTest, AFailedExportLeavesTheEarlierFileAndNoTemporaryFile) {
  // fav.dbf does not exist, so the second ExportTable throws. The line file is destroyed without
  // Commit, which keeps the earlier sa2.txt and leaves no temporary file beside it.
  std::ofstream(folder_ + "sa2.txt", std::ios::binary) << "earlier run\r\n";
  InvoiceTable().Write(folder_ + "fap.dbf");
  {
    TInvoiceLineFile lines(folder_ + "sa2.txt", GetParam());
    ExportTable(dbf_, "fap.dbf", 'P', lines, progress_);
    EXPECT_THROW(ExportTable(dbf_, "fav.dbf", 'V', lines, progress_), Exception);
  }
  EXPECT_EQ(ReadFile(folder_ + "sa2.txt"), "earlier run\r\n");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"fap.dbf", "sa2.txt"}));
}

TEST_P(InvoiceExportTest, ReadsUpperCaseTableNamesOnDisk) {
  // The table is written under the name FAP.DBF and asked for as fap.dbf.
  InvoiceTable().Values({"7", "X", "", "", "", "", "", "", "", "", ""}).Write(folder_ + "FAP.DBF");
  EXPECT_EQ(Export({{"fap.dbf", 'P'}}), "7|X||1899-12-30|1899-12-30|1899-12-30|0|0|0|||P|CZK\r\n");
}

// The sample tables written by python3-dbf: Visual FoxPro, code page 1250, memo field,
// deleted records.
TEST_P(InvoiceExportTest, ExportsTheSampleTablesOfTheIndependentWriter) {
  // In the sample tables, fap's record 4 and fav's record 1 are deleted: each table reports 4
  // records and exports 3.
  dbf_.SetFilePath(std::string(ZERED_SOURCE_DIR) + "/demo/data");
  std::vector<int> counts;
  EXPECT_EQ(Export({{"fap.dbf", 'P'}, {"fav.dbf", 'V'}}, &counts),
            "1|FP-2017-001|2017001|2017-04-11|2017-04-25|1899-12-30|12100.5|12100.5|0|25596641"
            "|CZ25596641|P|CZK\r\n"
            "2|FP-2017-002|2017002|2017-05-02|2017-05-16|2017-05-10|4840|0|4840|47114983"
            "|CZ47114983|P|CZK\r\n"
            "3|FP-2017-003|2017003|2017-05-03|2017-05-17|1899-12-30|999.99|500|999.99|60193336"
            "||P|CZK\r\n"
            "10|FV-2017-100|2017100|2017-06-01|2017-06-15|1899-12-30|25000|25000|25000|25596641"
            "|CZ25596641|V|CZK\r\n"
            "11|FV-2017-101|2017101|2017-06-02|2017-06-16|2017-06-20|-1250.5|0|-1250.5|60193336"
            "||V|CZK\r\n"
            "12|FV-2017-102|2017102|2017-06-03|2017-06-17|1899-12-30|3630|1000|3630|11111111"
            "|CZ11111111|V|CZK\r\n");
  EXPECT_EQ(counts, (std::vector<int>{3, 3}));
  EXPECT_EQ(progress_.events, "max=4 1 2 3 max=4 2 3 4 ");
}

}  // namespace
}  // namespace zered
