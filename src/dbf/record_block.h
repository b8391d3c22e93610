#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dbf/block_reader.h"

namespace zered {

// Records of a table file read ahead: a record that the block does not hold is read together
// with the records after it in one read of at most kBlockBytes, never reaching past the last
// record that the caller knows the file to hold. Only whole records that one read returned
// are served; a short read (the file got shorter) makes a shorter block, and what the buffer
// held before is never served again.
//
// Where another process holds a lock on part of a block's region (Windows), only the record
// asked for is read, waiting for its lock as IBlockReader::ReadAt does, so that a lock on a
// later record never delays the current one.
class TRecordBlock {
 public:
  static constexpr size_t kBlockBytes = 64 * 1024;

  // Records of `record_size` bytes (at least 1), record 1 at `first_offset` of `file`, which
  // must outlive the block. The buffer is allocated here, once: at least one record, else as
  // many whole records as kBlockBytes holds.
  TRecordBlock(const IBlockReader& file, uint64_t first_offset, int record_size);
  TRecordBlock(const TRecordBlock&) = delete;
  TRecordBlock& operator=(const TRecordBlock&) = delete;

  // The bytes of record `record` (from 1), read from the file unless the block holds them;
  // `last` is the last record the caller knows the file to hold. nullptr when the file does
  // not hold the whole record. The bytes stay valid until the next call.
  const char* Record(int record, int last);
  // The file holds only `count` records: the records after it are dropped from the block.
  void CutAt(int count);
  // Drops every record: the next call reads from the file.
  void Clear() { count_ = 0; }

 private:
  const IBlockReader& file_;
  uint64_t first_offset_;
  size_t record_size_;
  std::vector<char> buffer_;
  int first_ = 1;  // the number of the first record held
  int count_ = 0;  // whole records held
};

}  // namespace zered
