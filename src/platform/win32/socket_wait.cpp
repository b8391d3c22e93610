/*
 * Waits on one socket with WSAPoll and translates between the socket event bits and its flags. A
 * failed wait, or a report naming none of the asked events, gives back all asked events, so the
 * caller's next socket call meets the real error.
 */
#include "platform/socket_wait.h"

#include <winsock2.h>

namespace zered {

int WaitForSocket(intptr_t socket, int events, int timeout_ms) {
  WSAPOLLFD entry{};
  entry.fd = static_cast<SOCKET>(socket);
  if (events & kSocketReadable) entry.events |= POLLRDNORM;
  if (events & kSocketWritable) entry.events |= POLLWRNORM;
  if (events & kSocketException) entry.events |= POLLRDBAND;
  // A negative timeout becomes 0, so WSAPoll only checks the socket and returns at once.
  const int count = WSAPoll(&entry, 1, timeout_ms < 0 ? 0 : timeout_ms);
  if (count == 0) return 0;
  // A failed wait reports every asked event, leaving the error to the next socket call.
  if (count == SOCKET_ERROR) return events;
  int ready = 0;
  if (entry.revents & (POLLRDNORM | POLLHUP | POLLERR)) ready |= kSocketReadable;
  if (entry.revents & (POLLWRNORM | POLLERR)) ready |= kSocketWritable;
  if (entry.revents & POLLRDBAND) ready |= kSocketException;
  // A closed or failed socket: whatever was asked, the next call reads the error.
  if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) ready |= events;
  // Example: events 2 (writable) and revents POLLRDNORM give ready 1, so ready & events is 0 and 2
  // comes back.
  return ready & events ? ready & events : events;
}

void SetSocketTimedOut() { WSASetLastError(WSAETIMEDOUT); }

}  // namespace zered
