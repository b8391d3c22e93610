#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zered {

// Positioned reads of a file that other processes may write meanwhile and, where the system
// has mandatory byte-range locks (Windows), lock in parts.
class IBlockReader {
 public:
  virtual ~IBlockReader() = default;

  // Reads up to `size` bytes at `offset`; returns how many were read (short at the end of the
  // file). A region that another process has locked is waited for, for a bounded time.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t size) const = 0;
  // As ReadAt, but nullopt at once when another process holds a lock on part of the region.
  virtual std::optional<size_t> TryReadAt(uint64_t offset, void* buffer, size_t size) const = 0;
};

}  // namespace zered
