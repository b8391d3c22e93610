// Another process changes a table's files while the cursor walks it, as the accounting program
// may during a run: it cuts the table file (a pack), rewrites it shorter in place, or writes a
// new file and renames it over the old one; it cuts or replaces the memo file. The other
// process is a real one (coreutils' truncate, cp and mv), started when the walk is on a chosen
// record; the walk goes on once it has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "dbf/tdbf.h"
#include "support/child_process.h"
#include "support/dbf_builder.h"

namespace zered {
namespace {

using test::DbfBuilder;
using test::LittleEndian;
using test::MemoBuilder;

// Runs `argv` as a process of its own and waits for it to end.
void RunOtherProcess(const std::vector<std::string>& argv) {
  test::ChildProcess other(argv);
  const std::optional<int> status = other.Wait(std::chrono::seconds(30));
  EXPECT_EQ(status, 0) << argv[0] << ": " << other.ReadErrorToEnd(std::chrono::seconds(1));
}

class TableChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    dbf_.SetReadOnly(true);
    dbf_.SetFilePath(folder_);
    dbf_.SetTableName("fap.dbf");
  }

  std::string folder_;
  TDbf dbf_{"Dbf1"};
};

// Records of 101 bytes holding their number: a block read ahead holds records 1 to 648. The
// other process changes the table when the walk is on record 10. The packed table holds the
// odd records, 1000 of them. The walk never gives a record made of bytes past the new end: it
// ends at the new end, or fails when it had already given out records that are gone.
TEST_F(TableChangeTest, AWalkOfATableThatAnotherProcessCutsOrPacksEndsAtTheNewEndOrFails) {
  constexpr int kRecords = 2000;
  constexpr int kChangeAt = 10;
  DbfBuilder table;
  DbfBuilder packed;
  table.Field("N", 'C', 100);
  packed.Field("N", 'C', 100);
  for (int n = 1; n <= kRecords; ++n) {
    table.Values({std::to_string(n)});
    if (n % 2 == 1) packed.Values({std::to_string(n)});
  }
  const std::string path = folder_ + "fap.dbf";
  const std::string packed_path = folder_ + "packed.dbf";
  const auto size = [&](int records, int partial = 0) {
    return std::to_string(table.HeaderSizeBuilt() + records * table.RecordSize() + partial);
  };
  struct Case {
    const char* name;
    std::vector<std::string> command;
    int last_visited;
    int first_packed;   // the first record read from the packed table, 0 for none
    std::string error;  // the failure of the walk's last move, if any
  } cases[] = {
      {"cut past the block read ahead", {"truncate", "-s", size(1000), path}, 1000, 0, ""},
      {"cut in a record past the block", {"truncate", "-s", size(1000, 50), path}, 1000, 0, ""},
      {"cut inside the block read ahead",
       {"truncate", "-s", size(100), path},
       648,
       0,
       "Dbf1: Table file got shorter while being read: record 648 is gone"},
      {"emptied",
       {"truncate", "-s", "0", path},
       648,
       0,
       "Dbf1: Table file got shorter while being read: record 648 is gone"},
      {"packed in place", {"cp", packed_path, path}, 1000, 649, ""},
      // The open file stays the one the walk reads: the old table, whole.
      {"packed into a new file renamed over it", {"mv", packed_path, path}, kRecords, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dbf_.Close();
    table.Write(path);
    packed.Write(packed_path);
    dbf_.Open();

    int last_visited = 0;
    std::string error;
    std::string wrong;  // records out of order or whose value the file never held there
    try {
      for (dbf_.First(); !dbf_.Eof(); dbf_.Next()) {
        const int recno = dbf_.RecNo();
        if (recno != last_visited + 1) wrong += "gap before " + std::to_string(recno) + " ";
        last_visited = recno;
        const bool from_packed = c.first_packed != 0 && recno >= c.first_packed;
        const std::string value = std::to_string(from_packed ? 2 * recno - 1 : recno);
        if (dbf_.FieldByName("N").ReadText() != value) wrong += std::to_string(recno) + " ";
        if (recno == kChangeAt) RunOtherProcess(c.command);
      }
    } catch (const EDatabaseError& e) {
      error = e.Message();
      EXPECT_TRUE(dbf_.Eof());
    }
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(last_visited, c.last_visited);
    EXPECT_EQ(error, c.error);
  }
}

// A memo value as the other process may have left it: the rules for a block beyond the end
// of the file apply. A value whose block is past the end is empty, one that the end cuts is
// cut there (its stored length is not trusted), a block whose length the end cuts is empty.
// A memo file replaced by rename is not the file the table reads: POSIX keeps the open file,
// and its values, for the walk.
TEST_F(TableChangeTest, MemoValuesOfAMemoFileThatAnotherProcessCutsOrReplaces) {
  constexpr int kRecords = 20;
  constexpr int kChangeAt = 5;
  constexpr int kBlockSize = 64;
  // 100 bytes: with the 8 bytes before it a value takes two blocks.
  const auto value = [](const std::string& kind, int n) {
    return (kind + " " + std::to_string(n) + " ").append(100, '.').substr(0, 100);
  };
  DbfBuilder table;
  table.Field("N", 'C', 4).Field("M", 'M', 4);
  MemoBuilder memo = MemoBuilder::FoxPro(kBlockSize);
  MemoBuilder other = MemoBuilder::FoxPro(kBlockSize);
  std::vector<int64_t> blocks = {0};
  for (int n = 1; n <= kRecords; ++n) {
    blocks.push_back(memo.Add(value("memo", n)));
    table.Values({std::to_string(n), LittleEndian(static_cast<uint64_t>(blocks[n]), 4)});
    if (n <= 10) {
      EXPECT_EQ(other.Add(value("other", n)), blocks[n]);
    }
  }
  const std::string path = folder_ + "fap.fpt";
  const std::string other_path = folder_ + "other.fpt";
  const auto start = [&](int n) { return blocks[n] * kBlockSize; };

  struct Case {
    const char* name;
    std::vector<std::string> command;
    std::function<std::string(int)> expected;  // the value of record n after the change
  } cases[] = {
      {"cut in the data of record 7's value",
       {"truncate", "-s", std::to_string(start(7) + 8 + 40), path},
       [&](int n) {
         return n < 7 ? value("memo", n) : n == 7 ? value("memo", 7).substr(0, 40) : "";
       }},
      {"cut in the length of record 7's value",
       {"truncate", "-s", std::to_string(start(7) + 6), path},
       [&](int n) { return n < 7 ? value("memo", n) : ""; }},
      {"cut at the start of record 7's block",
       {"truncate", "-s", std::to_string(start(7)), path},
       [&](int n) { return n < 7 ? value("memo", n) : ""; }},
      {"emptied, header and all",
       {"truncate", "-s", "0", path},
       [&](int) { return std::string(); }},
      {"rewritten in place with ten other values",
       {"cp", other_path, path},
       [&](int n) { return n <= 10 ? value("other", n) : ""; }},
      {"replaced by rename with another file",
       {"mv", other_path, path},
       [&](int n) { return value("memo", n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dbf_.Close();
    table.Write(folder_ + "fap.dbf");
    memo.Write(path);
    other.Write(other_path);
    dbf_.Open();

    int last_visited = 0;
    std::string wrong;
    for (dbf_.First(); !dbf_.Eof(); dbf_.Next()) {
      const int recno = dbf_.RecNo();
      last_visited = recno;
      const std::string expected = recno <= kChangeAt ? value("memo", recno) : c.expected(recno);
      if (dbf_.FieldByName("N").ReadText() != std::to_string(recno) ||
          dbf_.FieldByName("M").ReadText() != expected) {
        wrong += std::to_string(recno) + "=\"" + dbf_.FieldByName("M").ReadText() + "\" ";
      }
      if (recno == kChangeAt) RunOtherProcess(c.command);
    }
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(last_visited, kRecords);
  }
}

}  // namespace
}  // namespace zered
