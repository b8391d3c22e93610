// How long the Qt window goes without handling an event during a whole unattended run: the
// program's window (TForm1, automatic mode, offscreen) in the program folder given, with a
// 10 ms timer as the stream of events to handle. From the window's show to its close, the
// time between two handled timer events is a gap; the longest one is what a user would feel
// as the window hanging.
//
//   responsiveness_qt <program folder>
//
// The folder holds velbor05.ini one level up and zered.INI naming the tables, as a real
// program folder does. Prints one line:
//   seconds <run> events <handled> longest_ms <gap> p99_ms <gap> over_100ms <count> exit <code>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"
#include "qt/form1.h"

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: responsiveness_qt <program folder>\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  QApplication application(argc, argv);
  std::string folder = argv[1];
  if (!folder.ends_with('/')) folder += '/';
  zered::OverrideExecutablePath(folder + "zered");

  std::vector<Clock::time_point> handled;
  handled.reserve(1 << 16);
  struct Step {
    Clock::time_point start;
    int number;
  };
  std::vector<Step> steps;
  int exit_code = 0;
  {
    zered::TForm1 form1({"/A"});
    // Which of the run's steps each long gap lies in, for a look at what held the window.
    form1.ExportRun.SetStepObserver([&steps](int step) { steps.push_back({Clock::now(), step}); });
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { handled.push_back(Clock::now()); });
    handled.push_back(Clock::now());
    timer.start();
    form1.show();
    form1.activateWindow();
    application.exec();
    handled.push_back(Clock::now());
    exit_code = form1.ExportRun.ExitCode();
  }

  std::vector<double> gaps;
  for (size_t i = 1; i < handled.size(); ++i) {
    gaps.push_back(std::chrono::duration<double, std::milli>(handled[i] - handled[i - 1]).count());
    if (gaps.back() > 100) {
      std::string in_steps;
      for (size_t k = 0; k < steps.size(); ++k) {
        const bool before_end = steps[k].start < handled[i];
        const bool after_start = k + 1 == steps.size() || steps[k + 1].start > handled[i - 1];
        if (!before_end || !after_start) continue;
        in_steps += ' ';
        in_steps += std::to_string(steps[k].number);
      }
      std::fprintf(stderr, "gap of %.0f ms after %.2f s, in steps%s\n", gaps.back(),
                   std::chrono::duration<double>(handled[i - 1] - handled.front()).count(),
                   in_steps.empty() ? " (none: before or after the run)" : in_steps.c_str());
    }
  }
  std::sort(gaps.begin(), gaps.end());
  const double seconds = std::chrono::duration<double>(handled.back() - handled.front()).count();
  const double longest = gaps.empty() ? 0 : gaps.back();
  const double p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
  const auto over = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 100; });
  // The figures in the C locale's format, whatever the run's locale.
  std::setlocale(LC_NUMERIC, "C");
  std::printf("seconds %.2f events %zu longest_ms %.0f p99_ms %.0f over_100ms %td exit %d\n",
              seconds, handled.size() - 2, longest, p99, over, exit_code);
  return 0;
}
