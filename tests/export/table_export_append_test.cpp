// The table export while another process appends records to the table, as the accounting
// program may during a run: python3-dbf (tests/export/append_invoices.py) writes the records
// in a process of its own, at chosen records of the walk, and the walk goes on once they are
// on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dbf/tdbf.h"
#include "export/export_progress.h"
#include "export/invoice_line_file.h"
#include "export/table_export.h"
#include "support/dbf_builder.h"

namespace zered {
namespace {

// The helper process; it ends when its input is closed.
class AppendingProcess {
 public:
  AppendingProcess(const std::string& table, const std::string& done_file) : done_file_(done_file) {
    std::remove(done_file_.c_str());
    const std::string command = "/usr/bin/python3 " + std::string(ZERED_SOURCE_DIR) +
                                "/tests/export/append_invoices.py '" + table + "' '" + done_file_ +
                                "'";
    pipe_ = popen(command.c_str(), "w");
  }
  ~AppendingProcess() { Close(); }

  bool Started() const { return pipe_ != nullptr; }
  // Has the process append `count` records, every `deleted_every`-th record number deleted
  // (0: none), and waits until they are on disk. Returns the table's record count then, 0
  // when the process did not answer.
  int Append(int count, int deleted_every) {
    std::fprintf(pipe_, "%d %d\n", count, deleted_every);
    std::fflush(pipe_);
    // The process writes the count after each request; a bound only keeps a broken helper
    // from hanging the test.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
      std::ifstream in(done_file_);
      int total = 0;
      if (in >> total && total >= expected_total_ + count) {
        expected_total_ = total;
        std::remove(done_file_.c_str());
        return total;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
  }
  // The process's exit status.
  int Close() {
    if (pipe_ == nullptr) return -1;
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    return status;
  }

 private:
  std::string done_file_;
  FILE* pipe_ = nullptr;
  int expected_total_ = 0;
};

// The window's progress bar as the walk drives it, which also has the helper append records
// when the walk is at chosen records.
class AppendingProgress : public IExportProgress {
 public:
  struct Appending {
    int count;
    int deleted_every;
  };
  AppendingProgress(const TDbf& table, AppendingProcess& helper, std::map<int, Appending> appends,
                    std::vector<bool>& deleted)
      : table_(table), helper_(helper), appends_(std::move(appends)), deleted_(deleted) {}

  void BeginTable(int record_count) override { maximum = record_count; }
  void AtRecord(int record_number) override {
    positions.push_back(record_number);
    // The bar's position never passes the record count of that moment.
    if (record_number > table_.RecordCount()) past_count.push_back(record_number);
    const auto found = appends_.find(record_number);
    if (found == appends_.end()) return;
    const int total = helper_.Append(found->second.count, found->second.deleted_every);
    for (int n = static_cast<int>(deleted_.size()); n <= total; ++n) {
      deleted_.push_back(found->second.deleted_every != 0 && n % found->second.deleted_every == 0);
    }
    counts_after_appending.push_back(table_.RecordCount());
  }

  int maximum = -1;
  std::vector<int> positions;
  std::vector<int> past_count;
  std::vector<int> counts_after_appending;

 private:
  const TDbf& table_;
  AppendingProcess& helper_;
  std::map<int, Appending> appends_;
  std::vector<bool>& deleted_;
};

TEST(TableExportAppendTest, RecordsAppendedByAnotherProcessDuringTheWalkAreExported) {
  const std::string folder = test::TestFolder("table_export_append");
  AppendingProcess helper(folder + "fap.dbf", folder + "appended.txt");
  ASSERT_TRUE(helper.Started());
  // deleted[n]: record n is deleted; index 0 stands for no record.
  std::vector<bool> deleted = {false};
  ASSERT_EQ(helper.Append(1500, 7), 1500) << "python3-dbf is needed";
  for (int n = 1; n <= 1500; ++n) deleted.push_back(n % 7 == 0);

  TDbf dbf("Dbf1");
  dbf.SetReadOnly(true);
  dbf.SetTableLevel(25);
  dbf.SetFilePath(folder);
  // Records of 146 bytes: a block read ahead holds 448 of them. Records are appended while
  // the walk is on its first record (beyond the record count it started with), in the
  // middle of a block, and on the last record it knows of.
  AppendingProgress progress(dbf, helper, {{1, {600, 5}}, {1000, {300, 0}}, {2400, {100, 3}}},
                             deleted);
  TInvoiceLineFile lines(folder + "sa2.txt", '.');
  const int visited = ExportTable(dbf, "fap.dbf", 'P', lines, progress);
  lines.Commit();
  EXPECT_EQ(dbf.RecordCount(), 2500);
  dbf.Close();
  EXPECT_EQ(helper.Close(), 0);

  std::vector<int> visible;
  for (int n = 1; n < static_cast<int>(deleted.size()); ++n) {
    if (!deleted[n]) visible.push_back(n);
  }
  ASSERT_EQ(deleted.size(), 2501u);
  EXPECT_EQ(visited, static_cast<int>(visible.size()));
  // The bar's maximum is the record count when the walk began; its positions are the
  // numbers of the records visited, in order, up to the last record appended.
  EXPECT_EQ(progress.maximum, 1500);
  EXPECT_EQ(progress.positions, visible);
  EXPECT_EQ(progress.past_count, std::vector<int>());
  EXPECT_EQ(progress.counts_after_appending, (std::vector<int>{2100, 2400, 2500}));

  // Every visible record, appended ones included, has its line, in the order of the table.
  std::ifstream in(folder + "sa2.txt", std::ios::binary);
  std::vector<int> ids;
  std::string line;
  std::string wrong;
  while (std::getline(in, line)) {
    const int id = std::stoi(line.substr(0, line.find('|')));
    ids.push_back(id);
    std::ostringstream expected;
    expected << id << "|F" << id << "|" << 2017000 + id << "|2017-04-11|1899-12-30|1899-12-30|"
             << 1000 + id / 4.0 << "|0|0|25596641|CZ25596641|P|CZK\r";
    if (line != expected.str()) wrong += line + "\n";
  }
  EXPECT_EQ(ids, visible);
  EXPECT_EQ(wrong, "");
}

}  // namespace
}  // namespace zered
