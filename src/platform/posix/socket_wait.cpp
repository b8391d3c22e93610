/*
 * Waits on one socket descriptor with poll and translates between the socket event bits and poll's
 * flags. A failed wait, or a report that names none of the asked events, gives back all asked
 * events, so the caller's next socket call meets the real error.
 */
#include "platform/socket_wait.h"

#include <poll.h>

#include <cerrno>

namespace zered {

int WaitForSocket(intptr_t socket, int events, int timeout_ms) {
  pollfd entry{};
  entry.fd = static_cast<int>(socket);
  if (events & kSocketReadable) entry.events |= POLLIN;
  if (events & kSocketWritable) entry.events |= POLLOUT;
  if (events & kSocketException) entry.events |= POLLPRI;
  // A negative timeout becomes 0, so poll only checks the descriptor and returns at once.
  const int count = ::poll(&entry, 1, timeout_ms < 0 ? 0 : timeout_ms);
  // A wait cut short by a signal is reported like a wait whose time ran out.
  if (count == 0 || (count < 0 && errno == EINTR)) return 0;
  if (count < 0) return events;
  int ready = 0;
  if (entry.revents & (POLLIN | POLLHUP | POLLERR)) ready |= kSocketReadable;
  if (entry.revents & (POLLOUT | POLLERR)) ready |= kSocketWritable;
  if (entry.revents & POLLPRI) ready |= kSocketException;
  // A closed or failed socket: whatever was asked, the next call reads the error.
  if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) ready |= events;
  // Example: events 1 (readable) and revents POLLOUT give ready 2, so ready & events is 0 and 1
  // comes back.
  return ready & events ? ready & events : events;
}

void SetSocketTimedOut() { errno = ETIMEDOUT; }

}  // namespace zered
