/*
 * Reads memo texts from a memo file. Open takes the block size from the header. ReadMemo finds a
 * block through PageOffset, reads its 8-byte head, and copies as many bytes as the big-endian
 * length in head bytes 4 to 7 gives, bounded by the file's end.
 */
#include "dbf/foxpro_memo_file.h"

#include <algorithm>

namespace zered {

namespace {

uint32_t BigEndian32(const uint8_t* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

}  // namespace

void TFoxProMemoFile::Open() {
  OpenFile();
  ReadHeader(kMemoHeaderSize);
  // The block size is big-endian in header bytes 6 and 7; a stored 0 falls back to 512.
  const int block_size = (Header()[6] << 8) | Header()[7];
  SetRecordSize(block_size == 0 ? 512 : block_size);
}

void TFoxProMemoFile::ReadMemo(int64_t block, std::string& dest) {
  dest.clear();
  if (block <= 0 || BlockSize() == 0) return;
  const uint64_t start = PageOffset(block);
  uint8_t head[8] = {};
  if (ReadAt(start, head, sizeof head) == 0) return;
  // The stored length is not trusted: the value never passes the end of the file.
  const uint64_t size = FileSize();
  const uint64_t available = size > start + 8 ? size - (start + 8) : 0;
  const uint64_t length = std::min<uint64_t>(BigEndian32(head + 4), available);
  dest.resize(length);
  // The second resize trims to the bytes actually read, so a short read leaves no zero-filled
  // tail.
  dest.resize(ReadAt(start + 8, dest.data(), length));
}

}  // namespace zered
