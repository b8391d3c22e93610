// The read-ahead of the table cursor against a file in memory that can be locked in parts, as
// another process can lock a table on Windows, and that records the reads made of it.
#include "dbf/record_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zered {
namespace {

constexpr uint64_t kFirstOffset = 7;

struct Read {
  bool trying;  // TryReadAt rather than ReadAt
  uint64_t offset;
  size_t size;
  bool waited;  // a ReadAt that met a lock and had to wait for it

  bool operator==(const Read&) const = default;
};

class LockableFile : public IBlockReader {
 public:
  size_t ReadAt(uint64_t offset, void* buffer, size_t size) const override {
    reads.push_back({false, offset, size, Locked(offset, size)});
    return Copy(offset, buffer, size);
  }
  std::optional<size_t> TryReadAt(uint64_t offset, void* buffer, size_t size) const override {
    reads.push_back({true, offset, size, false});
    if (Locked(offset, size)) return std::nullopt;
    return Copy(offset, buffer, size);
  }

  std::string bytes;
  std::vector<std::pair<uint64_t, uint64_t>> locks;  // [begin, end)
  mutable std::vector<Read> reads;

 private:
  bool Locked(uint64_t offset, size_t size) const {
    return std::any_of(locks.begin(), locks.end(), [&](const auto& lock) {
      return offset < lock.second && lock.first < offset + size;
    });
  }
  size_t Copy(uint64_t offset, void* buffer, size_t size) const {
    if (offset >= bytes.size()) return 0;
    const size_t got = std::min<size_t>(size, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, got);
    return got;
  }
};

// `count` records of `size` bytes, each filled with a letter that follows its number, behind
// a header of kFirstOffset bytes.
std::string Records(int count, int size, char first_letter = 'a') {
  std::string bytes(kFirstOffset, 'H');
  for (int n = 1; n <= count; ++n) {
    bytes.append(static_cast<size_t>(size), static_cast<char>(first_letter + n % 20));
  }
  return bytes;
}

std::string RecordOf(const std::string& bytes, int record, int size) {
  return bytes.substr(kFirstOffset + static_cast<size_t>(record - 1) * size, size);
}

TEST(RecordBlockTest, ReadsWholeRecordsInBlocksOfAtMost64KiBUpToTheLastKnownRecord) {
  struct Case {
    int record_size;
    int records;  // in the file
    int last;     // the last record the walk knows of
    std::vector<size_t> read_sizes;
  } cases[] = {
      // 655 records of 100 bytes fill a block.
      {100, 1000, 1000, {65500, 34500}},
      // Records the walk does not know of yet are not read, though the file has them.
      {100, 1000, 700, {65500, 4500}},
      {100, 3, 3, {300}},
      // A record longer than half a block: one at a time.
      {40000, 3, 3, {40000, 40000, 40000}},
      {65535, 2, 2, {65535, 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.record_size) + " bytes, last " + std::to_string(c.last));
    LockableFile file;
    file.bytes = Records(c.records, c.record_size);
    TRecordBlock block(file, kFirstOffset, c.record_size);
    for (int n = 1; n <= c.last; ++n) {
      const char* record = block.Record(n, c.last);
      ASSERT_NE(record, nullptr) << n;
      ASSERT_EQ(std::string(record, c.record_size), RecordOf(file.bytes, n, c.record_size)) << n;
    }
    std::vector<size_t> sizes;
    uint64_t next_offset = kFirstOffset;
    for (const Read& read : file.reads) {
      EXPECT_TRUE(read.trying);
      EXPECT_EQ(read.offset, next_offset);
      next_offset += read.size;
      sizes.push_back(read.size);
    }
    EXPECT_EQ(sizes, c.read_sizes);
  }
}

TEST(RecordBlockTest, ALockOnALaterRecordDoesNotDelayTheCurrentOne) {
  constexpr int kSize = 10;
  LockableFile file;
  file.bytes = Records(100, kSize);
  const auto offset = [](int record) { return kFirstOffset + uint64_t{kSize} * (record - 1); };
  file.locks.push_back({offset(4) + 3, offset(4) + 4});  // one byte of record 4
  TRecordBlock block(file, kFirstOffset, kSize);

  for (int n = 1; n <= 6; ++n) {
    const char* record = block.Record(n, 100);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record, kSize), RecordOf(file.bytes, n, kSize));
  }
  // Each block that reaches the lock gives way to a read of the one record needed; only
  // record 4 itself waits for its lock. From record 5 on, blocks are read again.
  const std::vector<Read> expected = {
      {true, offset(1), 1000, false}, {false, offset(1), kSize, false},
      {true, offset(2), 990, false},  {false, offset(2), kSize, false},
      {true, offset(3), 980, false},  {false, offset(3), kSize, false},
      {true, offset(4), 970, false},  {false, offset(4), kSize, true},
      {true, offset(5), 960, false},
  };
  EXPECT_EQ(file.reads, expected);
}

TEST(RecordBlockTest, ServesOnlyBytesThatTheFileHoldsAtTheRead) {
  constexpr int kSize = 10;
  LockableFile file;
  file.bytes = Records(20, kSize, 'a');
  TRecordBlock block(file, kFirstOffset, kSize);
  ASSERT_NE(block.Record(1, 20), nullptr);  // the block holds records 1 to 20

  // Another process cuts the file in the middle of record 4 and rewrites the rest.
  file.bytes = Records(4, kSize, 'A').substr(0, kFirstOffset + 3 * kSize + 5);
  // Records read before the cut stay as read until the walk learns of the cut.
  EXPECT_EQ(std::string(block.Record(2, 20), kSize), std::string(kSize, 'c'));
  block.CutAt(3);
  EXPECT_EQ(std::string(block.Record(3, 20), kSize), std::string(kSize, 'd'));
  // Past the new end nothing is served: neither the old bytes still in the buffer nor a
  // record made of the new bytes and the old ones.
  EXPECT_EQ(block.Record(4, 20), nullptr);
  EXPECT_EQ(block.Record(5, 20), nullptr);

  // A fresh block serves the new bytes, and only the whole records the read returned.
  block.Clear();
  EXPECT_EQ(std::string(block.Record(1, 20), kSize), std::string(kSize, 'B'));
  EXPECT_EQ(std::string(block.Record(3, 20), kSize), std::string(kSize, 'D'));
  EXPECT_EQ(block.Record(4, 20), nullptr);

  // A cut seen after the block was read, and the file grown again since: the records past
  // the cut are read anew, never taken from the block read before.
  file.bytes = Records(20, kSize, 'a');
  block.Clear();
  ASSERT_NE(block.Record(1, 20), nullptr);
  file.bytes = Records(20, kSize, 'A');
  block.CutAt(3);
  EXPECT_EQ(std::string(block.Record(2, 20), kSize), std::string(kSize, 'c'));
  EXPECT_EQ(std::string(block.Record(4, 20), kSize), std::string(kSize, 'E'));
  EXPECT_EQ(block.Record(0, 20), nullptr);
}

}  // namespace
}  // namespace zered
