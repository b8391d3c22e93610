#include "platform/system_log.h"

namespace zered {

// The scheduler (cron, a systemd timer) keeps the standard-error line the caller has written;
// a second copy in syslog would show every failure twice in the journal.
void ReportToSystemLog(std::string_view) {}

}  // namespace zered
