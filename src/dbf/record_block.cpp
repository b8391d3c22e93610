/*
 * Serves records from a read-ahead buffer. Record answers from the buffer when it holds the
 * record. Otherwise it refills the buffer starting at that record, and CutAt and Clear shrink what
 * the buffer counts as held.
 */
#include "dbf/record_block.h"

#include <algorithm>

namespace zered {

TRecordBlock::TRecordBlock(const IBlockReader& file, uint64_t first_offset, int record_size)
    : file_(file),
      first_offset_(first_offset),
      record_size_(static_cast<size_t>(std::max(record_size, 1))),
      buffer_(std::max<size_t>(1, kBlockBytes / record_size_) * record_size_) {}

const char* TRecordBlock::Record(int record, int last) {
  if (record < 1) return nullptr;
  if (record >= first_ && record - first_ < count_) {
    return buffer_.data() + static_cast<size_t>(record - first_) * record_size_;
  }
  const int64_t capacity = static_cast<int64_t>(buffer_.size() / record_size_);
  // When `last` is below `record`, the count clamps to 1, so the record is still tried.
  const int64_t wanted = std::clamp<int64_t>(int64_t{last} - record + 1, 1, capacity);
  const uint64_t offset = first_offset_ + static_cast<uint64_t>(record - 1) * record_size_;
  std::optional<size_t> got =
      file_.TryReadAt(offset, buffer_.data(), static_cast<size_t>(wanted) * record_size_);
  // nullopt means part of the region is locked, so only the asked record is read.
  if (!got) got = file_.ReadAt(offset, buffer_.data(), record_size_);
  first_ = record;
  // Integer division drops a trailing partial record from what the block holds.
  count_ = static_cast<int>(*got / record_size_);
  return count_ > 0 ? buffer_.data() : nullptr;
}

void TRecordBlock::CutAt(int count) {
  // Example: first_ 10 and count 12 keep 3 records; a count below first_ keeps none.
  const int64_t kept = int64_t{count} - first_ + 1;
  if (kept < count_) count_ = static_cast<int>(std::max<int64_t>(kept, 0));
}

}  // namespace zered
