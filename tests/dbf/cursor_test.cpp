/*
 * Tests the TDbf table cursor against small tables that DbfBuilder writes into a folder kept for
 * each test. The tests cover the visiting order with deleted records, Eof, Bof and RecNo at both
 * ends, and records that another writer appends or cuts during a walk. They also cover
 * case-insensitive field lookup, numbered repeated names, refusals by open and closed datasets,
 * failed opens, and resolving folder and table names against the program folder. The fixture sets
 * the cursor read-only at level 25 and points it at the test folder. OpenTable writes a builder's
 * bytes and then opens them, so cases that reuse the cursor close it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "dbf/tdbf.h"
#include "platform/process.h"
#include "support/dbf_builder.h"

namespace zered {
namespace {

using test::DbfBuilder;
using test::TestFolder;

// A one-field table whose records hold their own number, "*" marking deleted ones.
DbfBuilder NumberedTable(const std::string& deleted_pattern) {
  DbfBuilder builder;
  builder.Field("N", 'C', 4);
  for (size_t i = 0; i < deleted_pattern.size(); ++i) {
    // The value is the index plus one, so each record holds its own number: " * " gives "1", "2"
    // and "3", with record 2 flagged deleted.
    builder.Values({std::to_string(i + 1)}, deleted_pattern[i] == '*');
  }
  return builder;
}

// Walks the open table from First; returns "recno=value" of each visited record.
std::vector<std::string> Walk(TDbf& dbf) {
  std::vector<std::string> visited;
  dbf.First();
  // The walk expects Bof right after First even for an empty or fully deleted table, which the ""
  // and "*****" cases pass through here.
  EXPECT_TRUE(dbf.Bof());
  while (!dbf.Eof()) {
    // The lowercase "n" relies on the case-insensitive lookup that FieldLookupIgnoresCase checks.
    visited.push_back(std::to_string(dbf.RecNo()) + "=" + dbf.FieldByName("n").ReadText());
    dbf.Next();
  }
  return visited;
}

// Gives the same text that Joined(Walk()) produces, where value equals record number; {1, 3} gives
// "1=1 3=3 " with a trailing space.
std::string Expected(std::initializer_list<int> recnos) {
  std::string text;
  for (int recno : recnos) text += std::to_string(recno) + "=" + std::to_string(recno) + " ";
  return text;
}

// A space follows every item so the result matches Expected; an empty list gives "".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + " ";
  return text;
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is used as a prefix, with file names appended to it directly.
    folder_ = TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    dbf_.SetReadOnly(true);
    dbf_.SetTableLevel(25);
    dbf_.SetFilePath(folder_);
  }
  void OpenTable(const DbfBuilder& builder, const std::string& name = "t.dbf") {
    builder.Write(folder_ + name);
    dbf_.SetTableName(name);
    dbf_.Open();
  }

  std::string folder_;
  // "Dbf1" prefixes the cursor's error messages, as in "Dbf1: Field 'IDX' not found".
  TDbf dbf_{"Dbf1"};
};

TEST_F(CursorTest, WalksVisibleRecordsInPhysicalOrder) {
  struct Case {
    std::string deleted;  // one character per record, "*" = deleted
    bool show_deleted;
    std::string visited;
  } cases[] = {
      {"", false, ""},
      {"   ", false, Expected({1, 2, 3})},
      {" * ", false, Expected({1, 3})},
      {"*****", false, ""},
      {"** ", false, Expected({3})},
      {" **", false, Expected({1})},
      {" * ", true, Expected({1, 2, 3})},
      {"*****", true, Expected({1, 2, 3, 4, 5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.deleted + "' show deleted " + std::to_string(c.show_deleted));
    // Open on an open cursor does nothing, so without this Close every case would keep the first
    // table; Close on a closed cursor is harmless.
    dbf_.Close();
    dbf_.SetShowDeleted(c.show_deleted);
    OpenTable(NumberedTable(c.deleted));
    // RecordCount includes deleted records: "*****" counts 5 though the walk visits none.
    EXPECT_EQ(dbf_.RecordCount(), static_cast<int>(c.deleted.size()));
    EXPECT_EQ(Joined(Walk(dbf_)), c.visited);
    EXPECT_TRUE(dbf_.Eof());
  }
}

TEST_F(CursorTest, NextAtEndKeepsTheLastRecordAndItsValues) {
  // The records after the last visible one are deleted: reading them must not change the
  // current record's values.
  OpenTable(NumberedTable(" * **"));
  dbf_.First();
  dbf_.Next();
  ASSERT_EQ(dbf_.RecNo(), 3);
  dbf_.Next();
  EXPECT_TRUE(dbf_.Eof());
  // Bof stays false at the end because the walk did move.
  EXPECT_FALSE(dbf_.Bof());
  dbf_.Next();
  EXPECT_TRUE(dbf_.Eof());
  // A further Next at Eof keeps the last visible record as current.
  EXPECT_EQ(dbf_.RecNo(), 3);
  EXPECT_EQ(dbf_.FieldByName("N").ReadText(), "3");
}

TEST_F(CursorTest, OpenIsOnTheFirstVisibleRecord) {
  // Record 1 is deleted, so Open must land on record 2.
  OpenTable(NumberedTable("* "));
  EXPECT_FALSE(dbf_.Eof());
  EXPECT_EQ(dbf_.RecNo(), 2);
}

TEST_F(CursorTest, RecordsAppendedDuringTheWalkAreVisited) {
  DbfBuilder builder = NumberedTable("  ");
  // Without the end-of-file byte, the appended records would sit behind that marker and be shifted
  // by one byte.
  builder.EndOfFileByte(false);
  OpenTable(builder);
  dbf_.First();
  dbf_.Next();
  ASSERT_EQ(dbf_.RecNo(), 2);
  {
    std::ofstream out(folder_ + "t.dbf", std::ios::binary | std::ios::app);
    // Each record is 5 bytes: a deletion flag and the 4-character field. " 3   " is live, "*4   "
    // is deleted, and " 6" holds only 2 of its 5 bytes.
    out << " 3   "
        << "*4   "
        << " 5   "
        << " 6";  // the last record is incomplete
  }
  // The count follows the grown file: 2 original records plus 3 whole appended ones; the partial
  // sixth is not counted.
  EXPECT_EQ(dbf_.RecordCount(), 5);
  dbf_.Next();
  EXPECT_EQ(dbf_.RecNo(), 3);
  EXPECT_EQ(dbf_.FieldByName("N").ReadText(), "3");
  dbf_.Next();
  // Deleted record 4 is skipped.
  EXPECT_EQ(dbf_.RecNo(), 5);
  dbf_.Next();
  // The incomplete record 6 is never visited, and RecNo stays on 5.
  EXPECT_TRUE(dbf_.Eof());
  EXPECT_EQ(dbf_.RecNo(), 5);
}

TEST_F(CursorTest, RecordValuesStayAsReadWhenTheFileChanges) {
  OpenTable(NumberedTable("  "));
  {
    std::fstream out(folder_ + "t.dbf", std::ios::binary | std::ios::in | std::ios::out);
    // The header length depends only on the field, so an empty table with the same field gives its
    // size. Plus one skips record 1's deletion flag and lands on the first byte of its value.
    out.seekp(static_cast<std::streamoff>(NumberedTable("").HeaderSizeBuilt()) + 1);
    out << "X";
  }
  // The current record still shows the value it was read with.
  EXPECT_EQ(dbf_.FieldByName("N").ReadText(), "1");
  dbf_.First();
  // First reads the record again and sees the changed byte.
  EXPECT_EQ(dbf_.FieldByName("N").ReadText(), "X");
}

// Another process cuts the table during a walk, at the record `cut_at`: the cursor never
// gives a record made of bytes past the new end, nor, once it has seen the cut, a record
// read before it that is no longer there. It ends the walk at the new end, or fails when it
// had already given out records that are gone.
TEST_F(CursorTest, AWalkOfATableCutMeanwhileEndsAtTheNewEndOrFails) {
  // Records of 101 bytes: a read-ahead block of 64 KiB holds records 1 to 648.
  constexpr int kRecords = 2000;
  // Records are 101 bytes: a deletion flag plus the 100-character field.
  struct Case {
    const char* name;
    int cut_at;         // the record the walk is on when the file is cut
    int kept;           // whole records left
    int partial;        // bytes of a further record left
    bool count;         // the record count is asked after the cut
    bool regrown;       // and the file is then grown again to kRecords new records
    int last_visited;   // the last record the walk gives
    std::string error;  // the failure of the walk's last move, if any
  } cases[] = {
      {"cut seen by the record count", 10, 100, 0, true, false, 100, ""},
      {"cut in a record", 10, 100, 50, true, false, 100, ""},
      {"cut past the block", 10, 1000, 0, false, false, 1000, ""},
      {"cut at the block's end", 10, 648, 0, false, false, 648, ""},
      {"cut seen, then grown", 10, 100, 0, true, true, kRecords, ""},
      {"cut unseen in the block", 10, 100, 0, false, false, 648,
       "Dbf1: Table file got shorter while being read: record 648 is gone"},
      {"last record cut after it was read", kRecords, kRecords - 1, 0, false, false, kRecords,
       "Dbf1: Table file got shorter while being read: record 2000 is gone"},
      {"emptied", 10, 0, 0, true, false, 10,
       "Dbf1: Table file got shorter while being read: record 10 is gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dbf_.Close();
    DbfBuilder table;
    table.Field("N", 'C', 100);
    for (int n = 1; n <= kRecords; ++n) table.Values({std::to_string(n)});
    OpenTable(table);
    const std::string path = folder_ + "t.dbf";
    const uintmax_t header = table.HeaderSizeBuilt();
    const uintmax_t record_size = table.RecordSize();

    int last_visited = 0;
    std::string error;
    std::string wrong;  // records whose value is not what the file held when they were read
    try {
      for (dbf_.First(); !dbf_.Eof(); dbf_.Next()) {
        const int recno = dbf_.RecNo();
        // No record is deleted here, so any skipped number is a record lost across the cut.
        if (recno != last_visited + 1) wrong += "gap before " + std::to_string(recno) + " ";
        last_visited = recno;
        // After regrowth, records beyond kept hold "new n" instead of their number.
        const bool anew = c.regrown && recno > c.kept;
        const std::string value = (anew ? "new " : "") + std::to_string(recno);
        if (dbf_.FieldByName("N").ReadText() != value) wrong += std::to_string(recno) + " ";
        // The file is changed only once, while the walk is on cut_at.
        if (recno != c.cut_at) continue;
        // For example, kept 100 with partial 50 leaves 100 whole records and half of the 101st.
        std::filesystem::resize_file(path, header + c.kept * record_size + c.partial);
        if (c.count) {
          // Asking the count here is how the cursor learns of the cut before its next move. The
          // expected value is kept, so a partial record does not count.
          EXPECT_EQ(dbf_.RecordCount(), c.kept);
        }
        if (c.regrown) {
          // Truncates to a whole-record boundary so the appended records line up.
          std::filesystem::resize_file(path, header + c.kept * record_size);
          std::ofstream out(path, std::ios::binary | std::ios::app);
          for (int n = c.kept + 1; n <= kRecords; ++n) {
            // Each new record is a blank deletion flag followed by "new n" padded to exactly 100
            // characters.
            out << ' ' << std::string("new " + std::to_string(n)).append(100, ' ').substr(0, 100);
          }
        }
      }
    } catch (const EDatabaseError& e) {
      error = e.Message();
      // A failing move must still leave the cursor at Eof.
      EXPECT_TRUE(dbf_.Eof());
    }
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(last_visited, c.last_visited);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(CursorTest, FieldLookupIgnoresCase) {
  OpenTable(DbfBuilder().Field("ID", 'C', 3).Field("DATUM", 'D', 8).Values({"7", "20170411"}));
  for (const char* name : {"ID", "id", "Id", "iD"}) {
    EXPECT_EQ(dbf_.FieldByName(name).FieldName(), "ID") << name;
  }
  // FieldNo is 1-based: DATUM, the second field, gives 2.
  EXPECT_EQ(dbf_.FieldByName("datum").FieldNo(), 2);
  EXPECT_EQ(dbf_.FindField("IDX"), nullptr);
  // A prefix ("I") or a longer name ("IDX") does not match; FindField returns null where
  // FieldByName throws.
  EXPECT_EQ(dbf_.FindField("I"), nullptr);
  try {
    dbf_.FieldByName("IDX");
    ADD_FAILURE();
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Dbf1: Field 'IDX' not found");
  }
}

TEST_F(CursorTest, FieldLookupFindsEveryFieldOfAWideTable) {
  DbfBuilder builder;
  // 300 fields, each one byte long, so lookup is checked across a wide field list.
  for (int i = 1; i <= 300; ++i) builder.Field("F" + std::to_string(i), 'C', 1);
  OpenTable(builder.Record(std::string(300, 'x')));
  std::string wrong;
  for (int i = 1; i <= 300; ++i) {
    const TField* field = dbf_.FindField("f" + std::to_string(i));
    if (field == nullptr || field->FieldNo() != i) wrong += std::to_string(i) + " ";
  }
  EXPECT_EQ(wrong, "");
  // Near misses: out of range, a bare prefix, trailing text, empty, and an embedded space.
  for (const char* name : {"F0", "F301", "F", "F1X", "", "F 1"}) {
    EXPECT_EQ(dbf_.FindField(name), nullptr) << name;
  }
}

TEST_F(CursorTest, RepeatedFieldNamesAreNumbered) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> listed;
  } cases[] = {
      {{"NAME", "NAME", "NAME"}, {"NAME", "NAME2", "NAME3"}},
      {{"NAME", "NAME2", "NAME"}, {"NAME", "NAME2", "NAME3"}},
      {{"A", "B", "a"}, {"A", "B", "A2"}},
  };
  for (const Case& c : cases) {
    dbf_.Close();
    DbfBuilder builder;
    for (const std::string& name : c.names) builder.Field(name, 'C', 1);
    // One byte per field, so the last field reads "z".
    OpenTable(builder.Record("xyz"));
    std::vector<std::string> listed;
    for (int i = 0; i < dbf_.FieldCount(); ++i) listed.push_back(dbf_.Fields(i).FieldName());
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(dbf_.FieldByName(c.listed.back()).ReadText(), "z");
  }
}

TEST_F(CursorTest, ReopeningBuildsTheFieldsOfTheNewTable) {
  OpenTable(DbfBuilder(0x83, 0).Field("ID", 'N', 4).Field("NAME", 'C', 5).Values({"1", "a"}),
            "a.dbf");
  // The level comes from the opened file, here 3, not the 25 set before opening.
  EXPECT_EQ(dbf_.TableLevel(), 3);
  dbf_.Close();
  EXPECT_FALSE(dbf_.Active());
  // Close drops the fields.
  EXPECT_EQ(dbf_.FieldCount(), 0);
  OpenTable(DbfBuilder(0x30, 0xC8).Field("X", 'C', 2).Values({"b"}), "b.dbf");
  EXPECT_EQ(dbf_.TableLevel(), 25);
  EXPECT_EQ(dbf_.LanguageId(), 0xC8);
  EXPECT_EQ(dbf_.FieldCount(), 1);
  // No field of the first table survives the reopen.
  EXPECT_EQ(dbf_.FindField("ID"), nullptr);
  EXPECT_EQ(dbf_.FieldByName("x").ReadText(), "b");
}

TEST_F(CursorTest, StatesRefuseWhatTheyDoNotAllow) {
  auto expect_error = [](const std::function<void()>& action, const std::string& message) {
    try {
      action();
      ADD_FAILURE() << "no failure for " << message;
    } catch (const EDatabaseError& error) {
      EXPECT_EQ(error.Message(), message);
    }
  };
  const std::string closed = "Dbf1: Cannot perform this operation on a closed dataset";
  const std::string open = "Dbf1: Cannot perform this operation on an open dataset";
  expect_error([&] { dbf_.First(); }, closed);
  expect_error([&] { dbf_.Next(); }, closed);
  // On a closed cursor, RecordCount and RecNo return 0 instead of throwing.
  EXPECT_EQ(dbf_.RecordCount(), 0);
  EXPECT_EQ(dbf_.RecNo(), 0);
  dbf_.Close();

  OpenTable(NumberedTable("  "));
  // While the table is open, the folder, the level, and a name with a folder part are refused.
  expect_error([&] { dbf_.SetFilePath("/elsewhere"); }, open);
  expect_error([&] { dbf_.SetTableLevel(4); }, open);
  expect_error([&] { dbf_.SetTableName("sub/u.dbf"); }, open);
  // A plain name is taken for the next open.
  dbf_.SetTableName("u.dbf");
  // The current table stays open on t.dbf.
  EXPECT_EQ(dbf_.FieldByName("N").ReadText(), "1");
  dbf_.Open();  // already open: nothing happens
  EXPECT_EQ(dbf_.RecNo(), 1);
  dbf_.Close();
  dbf_.Close();
  NumberedTable("*  ").Write(folder_ + "u.dbf");
  dbf_.Open();
  // RecNo 2 shows the new u.dbf was opened, since its record 1 is deleted.
  EXPECT_EQ(dbf_.RecNo(), 2);
}

TEST_F(CursorTest, TableLevelTakesOnlyTheKnownLevels) {
  for (int level : {3, 4, 7, 25}) {
    dbf_.SetTableLevel(level);
    EXPECT_EQ(dbf_.TableLevel(), level);
  }
  dbf_.SetTableLevel(5);
  // Level 5 is not accepted: the level read back stays 25. A default-constructed TDbf reports
  // level 4.
  EXPECT_EQ(dbf_.TableLevel(), 25);
  EXPECT_EQ(TDbf().TableLevel(), 4);
}

TEST_F(CursorTest, FailedOpensLeaveTheCursorClosed) {
  const DbfBuilder good = NumberedTable(" ");
  struct Case {
    const char* name;
    std::string bytes;
    // Zero record length and zero header length abort silently; the other cases report "Invalid
    // DBF file.".
    std::string message;  // empty: the silent abort
  } cases[] = {
      {"zero record length", DbfBuilder(good).RecordLength(0).Bytes(), ""},
      {"zero header length", DbfBuilder(good).SetByte(8, 0).SetByte(9, 0).Bytes(), ""},
      {"empty file", "", "Invalid DBF file."},
      {"bad version", DbfBuilder(good).SetByte(0, 0).Bytes(), "Invalid DBF file."},
      {"varchar field", DbfBuilder().Field("V", 'V', 4).Bytes(), "Invalid DBF file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The file is truncated, so each case's bytes replace the previous ones.
      std::ofstream out(folder_ + "bad.dbf", std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    dbf_.SetTableName("bad.dbf");
    try {
      dbf_.Open();
      ADD_FAILURE() << "opened";
    } catch (const EAbort& abort) {
      EXPECT_EQ(c.message, "");
      EXPECT_EQ(abort.Message(), "Operation aborted");
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    // Every failed open must leave no fields and no records behind.
    EXPECT_FALSE(dbf_.Active());
    EXPECT_EQ(dbf_.FieldCount(), 0);
    EXPECT_EQ(dbf_.RecordCount(), 0);
  }
  dbf_.SetTableName("missing.dbf");
  try {
    dbf_.Open();
    ADD_FAILURE();
  } catch (const Exception& error) {
    // The message carries the full resolved path.
    EXPECT_EQ(error.Message(), "Open: file not found: \"" + folder_ + "missing.dbf\".");
  }
  // The cursor is still usable.
  OpenTable(good);
  // After the failures, a good table still opens onto its first record.
  EXPECT_EQ(dbf_.RecNo(), 1);
}

// The folder is resolved against the program folder, never the current directory.
TEST(CursorPathTest, FolderAndTableName) {
  struct Case {
    const char* folder;
    const char* table;
    const char* file_path;
    const char* file_name;
  };
#ifdef _WIN32
  // The program folder is set to C:\Zered\bin, which relative folders resolve against.
  OverrideExecutablePath("C:\\Zered\\bin\\zered.exe");
  const Case cases[] = {
      {"D:\\data", "fap.dbf", "D:\\data\\", "D:\\data\\fap.dbf"},
      {"D:\\data\\", "fap.dbf", "D:\\data\\", "D:\\data\\fap.dbf"},
      {"D:/data/", "fap.dbf", "D:/data/", "D:/data/fap.dbf"},
      {"", "fap.dbf", "", "C:\\Zered\\bin\\fap.dbf"},
      {"data\\..\\Tables", "fap.dbf", "data\\..\\Tables\\", "C:\\Zered\\bin\\Tables\\fap.dbf"},
      {".\\a/b\\.", "fap.dbf", ".\\a/b\\.\\", "C:\\Zered\\bin\\a\\b\\fap.dbf"},
      {"..\\..\\..\\..", "fap.dbf", "..\\..\\..\\..\\", "C:\\fap.dbf"},
      // A full path is used as given.
      {"D:\\data\\..\\x", "fap.dbf", "D:\\data\\..\\x\\", "D:\\data\\..\\x\\fap.dbf"},
      {"\\\\server\\share", "fap.dbf", "\\\\server\\share\\", "\\\\server\\share\\fap.dbf"},
      // A folder part of the table name becomes the folder.
      {"D:\\data", "sub\\fav.dbf", "sub\\", "C:\\Zered\\bin\\sub\\fav.dbf"},
      {"D:\\data", "sub/fav.dbf", "sub/", "C:\\Zered\\bin\\sub\\fav.dbf"},
      {"", "D:\\abs\\fav.dbf", "D:\\abs\\", "D:\\abs\\fav.dbf"},
  };
#else
  OverrideExecutablePath("/opt/zered/bin/zered");
  const Case cases[] = {
      {"/data", "fap.dbf", "/data/", "/data/fap.dbf"},
      {"/data/", "fap.dbf", "/data/", "/data/fap.dbf"},
      {"", "fap.dbf", "", "/opt/zered/bin/fap.dbf"},
      {"data/../Tables", "fap.dbf", "data/../Tables/", "/opt/zered/bin/Tables/fap.dbf"},
      {"./a//b/.", "fap.dbf", "./a//b/./", "/opt/zered/bin/a/b/fap.dbf"},
      {"../../../../..", "fap.dbf", "../../../../../", "/fap.dbf"},
      // A full path is used as given.
      {"/data/../x", "fap.dbf", "/data/../x/", "/data/../x/fap.dbf"},
      {"//server/share", "fap.dbf", "//server/share/", "//server/share/fap.dbf"},
      // A folder part of the table name becomes the folder.
      {"/data", "sub/fav.dbf", "sub/", "/opt/zered/bin/sub/fav.dbf"},
      {"", "/abs/fav.dbf", "/abs/", "/abs/fav.dbf"},
  };
#endif
  const std::string current = GetCurrentDir();
  // The current directory is moved elsewhere, so a path resolved against it would fail the
  // expectations.
  ASSERT_TRUE(SetCurrentDir(TestFolder("elsewhere")));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.table);
    TDbf dbf;
    dbf.SetFilePath(c.folder);
    dbf.SetTableName(c.table);
    // FilePath keeps the folder as given plus a trailing delimiter, and it is empty for an empty
    // folder. TableFileName is the resolved, normalized full name.
    EXPECT_EQ(dbf.FilePath(), c.file_path);
    EXPECT_EQ(dbf.TableFileName(), c.file_name);
  }
  SetCurrentDir(current);
  OverrideExecutablePath("");
}

TEST(CursorPathTest, OpensFromTheProgramFolder) {
  const std::string folder = TestFolder("program_folder");
  // The executable sits in folder, so fap.dbf should be found there despite the current directory.
  OverrideExecutablePath(folder + "zered");
  NumberedTable(" ").Write(folder + "fap.dbf");
  const std::string current = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(TestFolder("elsewhere")));
  TDbf dbf("Dbf1");
  dbf.SetReadOnly(true);
  dbf.SetTableName("fap.dbf");
  EXPECT_NO_THROW(dbf.Open());
  EXPECT_EQ(dbf.RecNo(), 1);
  SetCurrentDir(current);
  OverrideExecutablePath("");
}

}  // namespace
}  // namespace zered
