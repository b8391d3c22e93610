// A console tool for the end-to-end tests under Wine: it starts a program the ways a scheduler
// or a shortcut may start it, hands it its own standard output and error, waits for its end and
// prints its exit code.
//
//   scheduled_start station <seconds> <program> [arguments]
//       on a window station of its own with a desktop "Default", as a task run "whether the
//       user is logged on or not" or a service gets one: nobody sees its windows
//   scheduled_start minimized <seconds> <program> [arguments]
//       on the user's desktop, shown minimized and not activated (SW_SHOWMINNOACTIVE), as a
//       shortcut with "Run: Minimized" or "start /min" starts it
//
// Prints "exit <code>" when the program has ended within the seconds, "running" otherwise (the
// program is then ended). Exit code 0 when the program could be started, 2 when not.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The command line of the program and its arguments, each quoted.
std::string CommandLine(int argc, char** argv, int first) {
  std::string line;
  for (int i = first; i < argc; ++i) {
    if (!line.empty()) line += ' ';
    line += '"';
    line += argv[i];
    line += '"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: scheduled_start station|minimized <seconds> <program> [args]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int seconds = std::atoi(argv[2]);
  std::string command = CommandLine(argc, argv, 3);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::string desktop;
  if (mode == "station") {
    // A new window station is not the interactive one: it has no WSF_VISIBLE.
    HWINSTA own = GetProcessWindowStation();
    HWINSTA station = CreateWindowStationA("ZeredScheduled", 0, WINSTA_ALL_ACCESS, nullptr);
    if (station == nullptr || !SetProcessWindowStation(station)) {
      std::fprintf(stderr, "no window station: %lu\n", GetLastError());
      return 2;
    }
    HDESK created = CreateDesktopA("Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    SetProcessWindowStation(own);
    if (created == nullptr) {
      std::fprintf(stderr, "no desktop: %lu\n", GetLastError());
      return 2;
    }
    desktop = "ZeredScheduled\\Default";
    startup.lpDesktop = desktop.data();
  } else if (mode == "minimized") {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMINNOACTIVE;
  } else {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }

  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start %s: %lu\n", command.c_str(), GetLastError());
    return 2;
  }
  CloseHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) {
    std::printf("running\n");
    std::fflush(stdout);
    TerminateProcess(process.hProcess, 3);
    CloseHandle(process.hProcess);
    return 0;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  std::printf("exit %lu\n", code);
  std::fflush(stdout);
  return 0;
}
