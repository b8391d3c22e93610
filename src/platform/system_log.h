#pragma once

#include <string_view>

namespace zered {

// Records a failure that nobody could be shown (an unattended run on a screen no one looks at)
// in the system's own log, where an administrator finds it later. `text` is the message in the
// ANSI code page. On Windows it becomes an error entry of the Application event log with the
// source "Zered"; POSIX systems keep the process's standard-error line instead (cron mails it,
// journald stores it), so nothing more is written there. Never fails.
void ReportToSystemLog(std::string_view text);

}  // namespace zered
