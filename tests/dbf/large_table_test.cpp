// Tables larger than 4 GiB, as sparse files: the header and a few records are real, the rest
// is a hole that reads as zeros and takes no room on the disk.
#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "dbf/dbf_cursor.h"
#include "dbf/dbf_file.h"
#include "dbf/tdbf.h"
#include "platform/files.h"
#include "support/dbf_builder.h"

namespace zered {
namespace {

using test::DbfBuilder;

constexpr uint64_t kGiB = uint64_t{1} << 30;

struct Piece {
  uint64_t offset;
  std::string bytes;
};

// Writes a file of `size` bytes holding `pieces`, the rest a hole. False, and no file, when
// the file system keeps no holes (the file would take its whole size on the disk).
bool WriteSparseFile(const std::string& path, uint64_t size, const std::vector<Piece>& pieces) {
  bool sparse = false;
#ifdef _WIN32
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  // Without the sparse attribute NTFS would write zeros up to every piece.
  sparse = ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  sparse = sparse && ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  for (const Piece& piece : pieces) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(piece.offset);
    at.OffsetHigh = static_cast<DWORD>(piece.offset >> 32);
    DWORD written = 0;
    sparse = sparse && ::WriteFile(file, piece.bytes.data(), static_cast<DWORD>(piece.bytes.size()),
                                   &written, &at);
  }
  ::CloseHandle(file);
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  sparse = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  for (const Piece& piece : pieces) {
    sparse = sparse &&
             ::pwrite(fd, piece.bytes.data(), piece.bytes.size(),
                      static_cast<off_t>(piece.offset)) == static_cast<ssize_t>(piece.bytes.size());
  }
  struct stat info;
  sparse = sparse && ::fstat(fd, &info) == 0 &&
           static_cast<uint64_t>(info.st_blocks) * 512 < 64 * 1024 * 1024;
  ::close(fd);
#endif
  if (!sparse) std::filesystem::remove(path);
  return sparse;
}

// The tests' large files go to a folder of their own, removed when the test ends whatever its
// outcome. Reading a hole of a disk file system fills the page cache with zeros, seconds for
// each GiB; a tmpfs reads a hole from the zero page, so a tmpfs is taken where there is one
// (/dev/shm on Linux, reached as Z:\dev\shm under Wine).
class LargeTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
#ifdef _WIN32
    const std::filesystem::path tmpfs = "Z:\\dev\\shm";
    const std::string unique = std::to_string(::GetCurrentProcessId());
#else
    const std::filesystem::path tmpfs = "/dev/shm";
    const std::string unique = std::to_string(::getpid());
#endif
    std::error_code error;
    if (std::filesystem::is_directory(tmpfs, error)) {
      const std::filesystem::path folder = tmpfs / ("zered-" + name + "-" + unique);
      if (std::filesystem::create_directory(folder, error)) {
        folder_ = folder.string() + PathDelimiter();
      }
    }
    if (folder_.empty()) folder_ = test::TestFolder(name);
    path_ = folder_ + "fap.dbf";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
  std::string path_;
};

// A table of 5 GiB with records of the largest length, 65535 bytes: the first records and the
// last ones are real, the rest is zeros. Zeros make a record that is not deleted (its deletion
// flag is 0, not "*") whose fields are empty. The header claims more records than the file
// holds, and a last record is incomplete: the count follows the file's size.
TEST_F(LargeTableTest, AWalkOfATableOfFiveGibibytesReachesItsLastRecords) {
  DbfBuilder table;
  table.Field("N", 'C', 20).Field("PAD", 'C', 65514).HeaderCount(0xFFFFFFFFu).EndOfFileByte(false);
  ASSERT_EQ(table.RecordSize(), 65535u);
  const uint64_t header = table.HeaderSizeBuilt();
  const uint64_t record_size = table.RecordSize();
  const int count = static_cast<int>((5 * kGiB - header) / record_size) + 4;
  const DbfBuilder no_records = table;
  const auto record = [&](int number, bool deleted = false) {
    const std::string value = "record " + std::to_string(number);
    return Piece{header + static_cast<uint64_t>(number - 1) * record_size,
                 DbfBuilder(no_records).Values({value}, deleted).Bytes().substr(header)};
  };
  table.Values({"record 1"}).Values({"record 2"});
  const uint64_t size = header + static_cast<uint64_t>(count) * record_size + 100;
  ASSERT_GT(header + static_cast<uint64_t>(count - 3) * record_size, 5 * kGiB);
  if (!WriteSparseFile(path_, size,
                       {{0, table.Bytes()},
                        record(count - 2),
                        record(count - 1, true),
                        record(count),
                        {size - 100, std::string(100, 'x')}})) {
    GTEST_SKIP() << "the file system keeps no sparse files";
  }

  TDbf dbf("Dbf1");
  dbf.SetReadOnly(true);
  dbf.SetFilePath(folder_);
  dbf.SetTableName("fap.dbf");
  dbf.Open();
  EXPECT_EQ(dbf.RecordCount(), count);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dbf.DbfFile()->Header() + 4), 4),
            test::LittleEndian(static_cast<uint64_t>(count), 4));

  std::string wrong;  // records out of order or with values that are not theirs
  int zero_records = 0;
  int last = 0;
  for (; !dbf.Eof(); dbf.Next()) {
    const int recno = dbf.RecNo();
    const int expected_recno = last + (last == count - 2 ? 2 : 1);
    const std::string value = dbf.FieldByName("N").ReadText();
    const bool real = recno <= 2 || recno >= count - 2;
    if (recno != expected_recno) wrong += "record " + std::to_string(recno) + " out of order; ";
    if (real && value != "record " + std::to_string(recno)) {
      wrong += std::to_string(recno) + "=\"" + value + "\"; ";
    }
    if (!real && !value.empty()) wrong += std::to_string(recno) + " not empty; ";
    if (!real) ++zero_records;
    last = recno;
    if (wrong.size() > 1000) break;
  }
  EXPECT_EQ(wrong, "");
  EXPECT_EQ(last, count);
  EXPECT_EQ(zero_records, count - 5);
  EXPECT_EQ(dbf.FieldByName("N").ReadText(), "record " + std::to_string(count));
}

// Record numbers are ints, and the position after the last record must be one too: a table
// holds at most INT_MAX - 1 records. One with more, at 2 bytes a record a file of 4 GiB, fails
// to open instead of being read only in part.
TEST_F(LargeTableTest, RecordNumbersStayBelowTheLargestInteger) {
  struct Case {
    int64_t records;
    std::string error;
  } cases[] = {
      {TDbfFile::kMaxRecordCount, ""},
      {int64_t{TDbfFile::kMaxRecordCount} + 1,
       "Table file holds 2147483647 records; at most 2147483646 can be read."},
      {int64_t{UINT32_MAX} + 5,
       "Table file holds 4294967300 records; at most 2147483646 can be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    DbfBuilder table;
    table.Field("N", 'C', 1).Values({"a"}).HeaderCount(1).EndOfFileByte(false);
    const uint64_t header = table.HeaderSizeBuilt();
    const uint64_t size = header + static_cast<uint64_t>(c.records) * 2;
    if (!WriteSparseFile(path_, size, {{0, table.Bytes()}, {size - 2, " z"}})) {
      GTEST_SKIP() << "the file system keeps no sparse files";
    }
    TDbfFile file(path_, pfReadOnly);
    try {
      file.Open();
      EXPECT_EQ(c.error, "");
    } catch (const EDbfError& error) {
      EXPECT_EQ(error.Message(), c.error);
      EXPECT_FALSE(file.Active());
      continue;
    }
    ASSERT_EQ(file.RecordCount(), c.records);
    const int last = static_cast<int>(c.records);
    const char* bytes = file.ReadAheadRecord(last, last);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 2), " z");
    // The cursor steps onto the last record and past it without overflowing.
    TDbfCursor cursor(file);
    cursor.SetPhysicalRecNo(last - 1);
    EXPECT_TRUE(cursor.Next());
    EXPECT_EQ(cursor.PhysicalRecNo(), last);
    EXPECT_FALSE(cursor.Next());
    EXPECT_EQ(cursor.PhysicalRecNo(), INT_MAX);
    EXPECT_FALSE(cursor.Next());
    EXPECT_EQ(cursor.PhysicalRecNo(), INT_MAX);
  }
}

}  // namespace
}  // namespace zered
