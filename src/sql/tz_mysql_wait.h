#pragma once

#include <string>

#include "sql/tz_mysql_plain_driver.h"

namespace zered {

// Waits until the events a non-blocking call of the client library asked for (`wanted`, a
// kMySQLWait* mask) have happened on the handle's socket, in short slices with the waiting hook
// (NotifyWaiting) called in between, so that the window stays alive. A timeout the library
// asked for (kMySQLWaitTimeout, of GetTimeoutValueMs) is kept and reported as that event;
// without one the wait lasts as long as the server works, as a blocking call would. Returns
// the events that happened, for the library's next step.
int WaitForServer(IZMySQLPlainDriver& plain, PZMySQLConnect handle, int wanted);

// mysql_query's result for `sql` on the handle: run in steps with WaitForServer between them
// when `non_blocking` (a handle with EnableNonBlocking), else the blocking call.
int RunQuery(IZMySQLPlainDriver& plain, PZMySQLConnect handle, bool non_blocking,
             const std::string& sql);

}  // namespace zered
