#include "sql/tz_mysql_wait.h"

#include <algorithm>
#include <chrono>

#include "platform/socket_wait.h"
#include "sql/tz_wait_hooks.h"

namespace zered {

namespace {

// How long one wait on the server's socket lasts before the window gets its turn.
constexpr std::chrono::milliseconds kWaitSlice{20};

}  // namespace

int WaitForServer(IZMySQLPlainDriver& plain, PZMySQLConnect handle, int wanted) {
  using Clock = std::chrono::steady_clock;
  const intptr_t socket = plain.GetSocket(handle);
  const int socket_events = wanted & (kMySQLWaitRead | kMySQLWaitWrite | kMySQLWaitExcept);
  const bool timed = (wanted & kMySQLWaitTimeout) != 0;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(timed ? plain.GetTimeoutValueMs(handle) : 0);
  for (;;) {
    auto slice = kWaitSlice;
    if (timed) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        // The library words its error from the last socket error, which a non-blocking call
        // left at "in progress" or "try again"; a blocking call whose time ran out leaves
        // "timed out", and so the message says what happened.
        SetSocketTimedOut();
        return kMySQLWaitTimeout;
      }
      slice = std::min(slice, left);
    }
    const int ready = WaitForSocket(socket, socket_events, static_cast<int>(slice.count()));
    int happened = 0;
    if (ready & kSocketReadable) happened |= kMySQLWaitRead;
    if (ready & kSocketWritable) happened |= kMySQLWaitWrite;
    if (ready & kSocketException) happened |= kMySQLWaitExcept;
    if (happened != 0) return happened;
    NotifyWaiting();
  }
}

int RunQuery(IZMySQLPlainDriver& plain, PZMySQLConnect handle, bool non_blocking,
             const std::string& sql) {
  if (!non_blocking) return plain.ExecQuery(handle, sql.c_str());
  int result = 0;
  int wanted = plain.StartQuery(handle, result, sql.data(), static_cast<unsigned long>(sql.size()));
  while (wanted != 0) {
    wanted = plain.ContinueQuery(handle, result, WaitForServer(plain, handle, wanted));
  }
  return result;
}

}  // namespace zered
