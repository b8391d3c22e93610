/*
 * Win32 side of the file helpers: path tests and expansion, system error texts, an atomic writer
 * and a shared reader. TAtomicFileWriter buffers data for a temporary file beside the target;
 * Commit writes it out, forces it to disk, closes it and renames it over the target, waiting out
 * other processes' holds; a writer destroyed without a successful Commit deletes its temporary
 * file. TReadOnlyFile opens with full sharing, waiting while another process holds the file, and
 * reads through ReadRegion, which retries regions that another process has locked.
 */
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/implementation.h"
#include "platform/lock_retry.h"
#include "platform/process.h"
#include "platform/win32/held_file.h"

namespace zered {
namespace {

// ReadFile and WriteFile take 32-bit sizes; larger requests go in pieces of this size.
constexpr size_t kMaxPiece = size_t{1} << 30;

// Objects keep handles as intptr_t; -1 is INVALID_HANDLE_VALUE's value and marks a handle already
// closed.
HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

int LastError() { return static_cast<int>(::GetLastError()); }

// Reads the region in pieces; nullopt when a piece is still locked by another process after
// `lock_wait_limit`. The end of the file ends the read short.
std::optional<size_t> ReadRegion(HANDLE handle, const std::string& path, uint64_t offset,
                                 void* buffer, size_t size,
                                 std::chrono::milliseconds lock_wait_limit) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    // Example: a 3 GiB request is read as three 1 GiB pieces.
    const DWORD piece = static_cast<DWORD>(std::min(size - done, kMaxPiece));
    const uint64_t position = offset + done;
    DWORD got = 0;
    DWORD error = 0;
    // got and error are captured by reference, so after the retries they hold the last attempt's
    // result; only a lock violation is retried.
    const TLockedAttempt outcome = RetryWhileLocked(
        [&] {
          // The handle is the object's own, so its file pointer may be moved for the read.
          // ReadFile given the offset in an OVERLAPPED reads there in one call, but Wine sends
          // every such call through its server (about 50 us, where a moved pointer and a plain
          // ReadFile take 3 us); a table walk and the local file's transfer read block by block.
          LARGE_INTEGER at;
          at.QuadPart = static_cast<LONGLONG>(position);
          // Reset on each attempt so a retried read never adds a count from a failed one.
          got = 0;
          if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN)) {
            error = ::GetLastError();
            return TLockedAttempt::kDone;
          }
          error = ::ReadFile(handle, out + done, piece, &got, nullptr) ? 0 : ::GetLastError();
          return error == ERROR_LOCK_VIOLATION ? TLockedAttempt::kLocked : TLockedAttempt::kDone;
        },
        lock_wait_limit);
    if (outcome == TLockedAttempt::kLocked) return std::nullopt;
    // Reaching the end of the file ends the read short, without an error.
    if (error == ERROR_HANDLE_EOF) break;
    if (error != 0) throw FileOpenError(path, static_cast<int>(error));
    // A synchronous ReadFile at the end of the file succeeds with 0 bytes; without this check the
    // loop would never end.
    if (got == 0) break;
    done += got;
  }
  // The count read, which is less than size when the file ended first.
  return done;
}

}  // namespace

// Examples: access denied on kReplace when path no longer exists gives true (a scanner may hold
// the new file); on kRewrite of a missing file it gives false; on kOpen it is always false.
bool IsHeldByAnotherProcess(DWORD error, THeldFileCall call, const std::string& path) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
  if (error != ERROR_ACCESS_DENIED || call == THeldFileCall::kOpen) return false;
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return call == THeldFileCall::kReplace;
  return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

char PathDelimiter() { return '\\'; }

bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

// Full means "d:\data" or a path starting with two delimiters ("\\server\share").
bool IsAbsolutePath(std::string_view path) {
  if (path.size() < 2) return false;
  const bool drive =
      path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  // A folder rooted on the current drive ("\data") is not full: it depends on that drive.
  return drive || (IsPathDelimiter(path[0]) && IsPathDelimiter(path[1]));
}

// Length of the leading folder part, delimiter included: "C:\a\b.ini" gives 5, "C:b.ini" gives 2
// and "b.ini" 0.
size_t FolderLength(std::string_view path) {
  const size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? 0 : last + 1;
}

// The empty-path test keeps "" from being taken as the current folder.
bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// An empty path stands for the current folder, returned with its trailing backslash.
std::string ExpandFileName(const std::string& path) {
  if (path.empty()) {
    std::string current = GetCurrentDir();
    if (!current.empty() && !IsPathDelimiter(current.back())) current += '\\';
    return current;
  }
  std::vector<char> full(MAX_PATH);
  for (;;) {
    // GetFullPathNameA returns the needed size, terminator included, when the buffer is too small,
    // and the length without it when the name fits; so length < size means done, else the buffer
    // grows and the call repeats.
    const DWORD length =
        ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // When the name cannot be expanded, it is returned as given.
    if (length == 0) return path;
    if (length < full.size()) return std::string(full.data(), length);
    full.resize(length);
  }
}

// Windows file names match whatever their letter case, so the path is taken as given.
std::string ResolveFileNameCase(const std::string& path) { return path; }

std::string SystemErrorText(int error_number) {
  char buffer[1024];
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error_number), 0, buffer, sizeof buffer, nullptr);
  // A number the system has no text for still gives a message naming it.
  if (length == 0) return "Unknown error " + std::to_string(error_number);
  return std::string(buffer, length);
}

// Temporary names are target + ".tmp" + process id + "-" + counter, for example "a.ini.tmp1234-0";
// the counter is shared by all writers in the process.
TAtomicFileWriter::TAtomicFileWriter(std::string path, std::chrono::milliseconds hold_wait_limit)
    : path_(std::move(path)), target_(path_), hold_wait_limit_(hold_wait_limit) {
  static std::atomic<unsigned> counter{0};
  HANDLE handle = INVALID_HANDLE_VALUE;
  int error_number = 0;
  // Up to 100 names are tried while the name exists already; any other error stops at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path_ = target_ + ".tmp" + std::to_string(::GetCurrentProcessId()) + "-" +
                 std::to_string(counter++);
    handle = ::CreateFileA(temp_path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) break;
    error_number = LastError();
    if (error_number != ERROR_FILE_EXISTS && error_number != ERROR_ALREADY_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    temp_path_.clear();
    throw FileCreateError(path_, error_number);
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
}

// After a successful Commit temp_path_ is empty, so only an unfinished writer's file is deleted.
TAtomicFileWriter::~TAtomicFileWriter() {
  if (handle_ != -1) ::CloseHandle(Handle(handle_));
  if (!temp_path_.empty()) ::DeleteFileA(temp_path_.c_str());
}

// Writes the buffered bytes in pieces of at most kMaxPiece; a short write is followed by the rest.
// A failed write goes to Fail, which throws.
void TAtomicFileWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const DWORD piece = static_cast<DWORD>(std::min(buffer_.size() - done, kMaxPiece));
    DWORD written = 0;
    if (!::WriteFile(Handle(handle_), buffer_.data() + done, piece, &written, nullptr)) {
      Fail(LastError());
    }
    done += written;
  }
  buffer_.clear();
}

// Order matters: the data reaches the file, then the disk, and the handle is closed before the
// rename, since the temporary file itself is renamed.
void TAtomicFileWriter::Commit() {
  if (handle_ == -1) FailClosed();
  Flush();
  const HANDLE handle = Handle(handle_);
  if (!::FlushFileBuffers(handle)) Fail(LastError());
  // Marked closed before CloseHandle, so that Fail after a failed close does not close the handle
  // again.
  handle_ = -1;
  if (!::CloseHandle(handle)) Fail(LastError());
  // A scanner that opens the new file as it is closed, or another program that has the old one
  // open, keeps the rename out for a moment.
  const DWORD error = WaitOutHolders(
      [&] {
        return ::MoveFileExA(temp_path_.c_str(), target_.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      },
      THeldFileCall::kReplace, target_, hold_wait_limit_);
  if (error != 0) Fail(static_cast<int>(error));
  // Cleared so the destructor does not delete the file now at the target's name.
  temp_path_.clear();
}

// Closes and deletes the temporary file and drops buffered data before throwing; a later Commit
// then stops in FailClosed.
void TAtomicFileWriter::Fail(int error_number) {
  if (handle_ != -1) ::CloseHandle(Handle(handle_));
  handle_ = -1;
  if (!temp_path_.empty()) ::DeleteFileA(temp_path_.c_str());
  temp_path_.clear();
  buffer_.clear();
  throw FileCreateError(path_, error_number);
}

void TAtomicFileWriter::FailClosed() { throw FileCreateError(path_, ERROR_INVALID_HANDLE); }

// Full sharing lets other programs keep writing the file while it is read; while another process
// holds it, the open is repeated up to hold_wait_limit.
TReadOnlyFile::TReadOnlyFile(const std::string& path, std::chrono::milliseconds lock_wait_limit,
                             std::chrono::milliseconds hold_wait_limit)
    : path_(path), lock_wait_limit_(lock_wait_limit) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  // The accounting program may hold a table without sharing while it packs it.
  const DWORD error = WaitOutHolders(
      [&] {
        handle = ::CreateFileA(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle != INVALID_HANDLE_VALUE;
      },
      THeldFileCall::kOpen, path, hold_wait_limit);
  if (error != 0) throw FileOpenError(path_, static_cast<int>(error));
  handle_ = reinterpret_cast<intptr_t>(handle);
}

TReadOnlyFile::~TReadOnlyFile() {
  if (handle_ != -1) ::CloseHandle(Handle(handle_));
}

// A region still locked after lock_wait_limit raises a lock violation error.
size_t TReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t size) const {
  const std::optional<size_t> got =
      ReadRegion(Handle(handle_), path_, offset, buffer, size, lock_wait_limit_);
  if (!got) throw FileOpenError(path_, ERROR_LOCK_VIOLATION);
  return *got;
}

// Passes a zero limit, so a locked region gives nullopt instead of an exception.
std::optional<size_t> TReadOnlyFile::TryReadAt(uint64_t offset, void* buffer, size_t size) const {
  return ReadRegion(Handle(handle_), path_, offset, buffer, size, std::chrono::milliseconds(0));
}

// The open file's current size, read through its handle.
uint64_t TReadOnlyFile::Size() const {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(Handle(handle_), &size)) throw FileOpenError(path_, LastError());
  return static_cast<uint64_t>(size.QuadPart);
}

}  // namespace zered
