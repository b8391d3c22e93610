#include "run/window_export_progress.h"

#include "run/run_window.h"

namespace zered {

namespace {
// A record takes a few microseconds, so the window is still asked within a fraction of a
// millisecond of its time. Under Wine each reading of the clock is a call into its Unix side.
constexpr unsigned kRecordsPerClockReading = 16;
}  // namespace

TWindowExportProgress::TWindowExportProgress(IRunWindow& window) : window_(window), pump_(window) {}

void TWindowExportProgress::BeginTable(int record_count) {
  window_.SetProgressVisible(true);
  window_.SetProgressMax(record_count);
}

void TWindowExportProgress::AtRecord(int record_number) {
  window_.SetProgressPosition(record_number);
  if (++records_ % kRecordsPerClockReading == 0) pump_.Pump();
}

}  // namespace zered
