#pragma once

#include <windows.h>

#include <chrono>
#include <string>

#include "platform/lock_retry.h"

namespace zered {

// A call on a whole file, as WaitOutHolders tells another process's hold from a lasting
// refusal: an open, a replacement by a rename over the file, a rewrite of the file in place.
enum class THeldFileCall { kOpen, kReplace, kRewrite };

// Whether `error` from `call` on `path` means that another process holds the file for now: a
// sharing or lock violation. Access denied, too, for a replacement, which is what renaming
// over a file that another process has open gives (or renaming the new file while a scanner
// has it open), and for a rewrite of an existing file; not when `path` is read-only or a
// folder, nor for a rewrite that would create the file, which no wait mends.
bool IsHeldByAnotherProcess(DWORD error, THeldFileCall call, const std::string& path);

// Calls `attempt` (true on success, else the reason left in GetLastError) until it succeeds,
// fails for another reason than another process's hold, or `limit` has passed since the first
// call. Returns 0 on success, else the last attempt's error.
template <typename Attempt>
DWORD WaitOutHolders(Attempt attempt, THeldFileCall call, const std::string& path,
                     std::chrono::milliseconds limit) {
  // Holds last seconds, not microseconds: a coarser pause spares the holder's machine.
  constexpr std::chrono::milliseconds kPause{10};
  DWORD error = 0;
  RetryWhileLocked(
      [&] {
        error = attempt() ? 0 : ::GetLastError();
        return error != 0 && IsHeldByAnotherProcess(error, call, path) ? TLockedAttempt::kLocked
                                                                       : TLockedAttempt::kDone;
      },
      limit, kPause);
  return error;
}

}  // namespace zered
