#pragma once

#include <chrono>
#include <thread>

namespace zered {

// How one attempt ended, as RetryWhileLocked sees it: kLocked when another process held the
// region or the file at the time.
enum class TLockedAttempt { kDone, kLocked };

// The files layer's rule for calls that meet another process's byte-range lock or its hold on
// a whole file: calls `attempt` until it reports kDone, pausing `pause` after each kLocked, for
// at most `limit` from the first call. Returns kLocked when the limit has passed with the
// region or file still held; a limit of 0 makes a single attempt. `attempt` keeps any other
// outcome itself.
template <typename Attempt>
TLockedAttempt RetryWhileLocked(Attempt attempt, std::chrono::milliseconds limit,
                                std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (attempt() == TLockedAttempt::kDone) return TLockedAttempt::kDone;
    if (std::chrono::steady_clock::now() >= deadline) return TLockedAttempt::kLocked;
    std::this_thread::sleep_for(pause);
  }
}

}  // namespace zered
