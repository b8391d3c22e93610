// How long the Windows program's window goes without handling a message during a whole
// unattended run, measured from outside as Windows itself judges "not responding": from the
// moment the main window ("TForm1") appears until it is gone, a message is sent to it every
// 10 ms (SendMessageTimeout, WM_NULL) and the time of each answer is kept; the time between
// two answers is a gap. A box the program shows ends the measurement: it is answered with OK
// and the window is then closed, as the person at the screen would.
//
//   responsiveness_probe [seconds to wait for the window]
//
// Prints one line:
//   seconds <run> events <answered> longest_ms <gap> p99_ms <gap> over_100ms <count> boxes <n>
// Built by bench/responsiveness.sh with mingw-w64 and run under Wine beside the program.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct BoxSearch {
  DWORD process = 0;
  HWND box = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<BoxSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (process != search->process || !IsWindowVisible(window) || lstrcmpA(name, "#32770") != 0) {
    return TRUE;
  }
  search->box = window;
  return FALSE;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const int wait_seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  HWND main_window = nullptr;
  for (int i = 0; i < wait_seconds * 100 && main_window == nullptr; ++i) {
    main_window = FindWindowA("TForm1", nullptr);
    if (main_window == nullptr) Sleep(10);
  }
  if (main_window == nullptr) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  BoxSearch search;
  GetWindowThreadProcessId(main_window, &search.process);

  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  std::vector<LARGE_INTEGER> answered;
  int boxes = 0;
  for (;;) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(main_window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result)) break;
    QueryPerformanceCounter(&now);
    answered.push_back(now);
    search.box = nullptr;
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.box != nullptr) {
      std::fprintf(stderr, "box after %.2f s\n",
                   Milliseconds(answered.front(), now, frequency) / 1000.0);
      ++boxes;
      PostMessageA(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      PostMessageA(main_window, WM_CLOSE, 0, 0);
      // The run has ended. Without a window manager (Xvfb) Wine's X11 driver then waits up to
      // two seconds for each window's withdrawal as the box and the window close, which no
      // Windows does: that is not the program's to measure.
      break;
    }
    Sleep(10);
  }
  if (answered.size() < 2) {
    std::fprintf(stderr, "the window answered %zu times\n", answered.size());
    return 1;
  }
  std::vector<double> gaps;
  for (size_t i = 1; i < answered.size(); ++i) {
    gaps.push_back(Milliseconds(answered[i - 1], answered[i], frequency));
    // Where the long ones lie, for a look at what the program was doing.
    if (gaps.back() > 100) {
      std::fprintf(stderr, "gap of %.0f ms after %.2f s\n", gaps.back(),
                   Milliseconds(answered.front(), answered[i - 1], frequency) / 1000.0);
    }
  }
  std::sort(gaps.begin(), gaps.end());
  const auto over = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 100; });
  std::printf("seconds %.2f events %zu longest_ms %.0f p99_ms %.0f over_100ms %d boxes %d\n",
              Milliseconds(answered.front(), answered.back(), frequency) / 1000.0, answered.size(),
              gaps.back(), gaps[gaps.size() * 99 / 100], static_cast<int>(over), boxes);
  return 0;
}
