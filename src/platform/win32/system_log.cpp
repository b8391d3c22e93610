#include "platform/system_log.h"

#include <windows.h>

#include <string>

namespace zered {

namespace {

// The program's one event: an unattended run that failed. Without a registered message file
// the Event Viewer shows the event's text as its only insertion string.
constexpr DWORD kRunFailedEvent = 1;

}  // namespace

void ReportToSystemLog(std::string_view text) {
  // The source need not be registered: the log then names "Zered" as the source all the same.
  HANDLE source = ::RegisterEventSourceA(nullptr, "Zered");
  if (source == nullptr) return;
  const std::string message(text);
  const char* strings[] = {message.c_str()};
  ::ReportEventA(source, EVENTLOG_ERROR_TYPE, 0, kRunFailedEvent, nullptr, 1, 0, strings, nullptr);
  ::DeregisterEventSource(source);
}

}  // namespace zered
