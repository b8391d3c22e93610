/*
 * Helpers for running the Windows build under Wine: path and environment translation, installing
 * the executable, and driving a separate window probe program. Each probe command starts as a
 * ChildProcess under kWine with the environment that WineEnvironment makes; DismissBox reads the
 * probe's two output lines, and CloseWindow only waits for the probe to end.
 */
#include "support/wine_program.h"

#include "support/child_process.h"

namespace zered::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// For example /home/a/b becomes Z:\home\a\b; every forward slash is turned round.
std::string WindowsPath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

std::vector<std::string> WineEnvironment(const fs::path& prefix, const std::string& locale,
                                         const std::string& debug) {
  return {"WINEPREFIX=" + prefix.string(), "WINEDEBUG=" + debug,
          "WINEDLLOVERRIDES=mscoree,mshtml=", "LC_ALL=" + locale};
}

void StopWine(const std::vector<std::string>& environment, std::chrono::milliseconds timeout) {
  ChildProcess stop({kWineServer, "-k"}, environment);
  // What wineserver -k returns, or whether it ended in time, is not checked.
  stop.Wait(timeout);
}

std::string WithoutCarriageReturn(std::string line) {
  // Only one trailing CR is removed; a line without one comes back unchanged.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

::testing::AssertionResult WindowsProgramBuilt(const fs::path& windows_build) {
  if (fs::exists(windows_build / "src/win32/zered.exe")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "build the Windows program first (scripts/build-windows)";
}

void InstallWindowsProgram(const fs::path& windows_build, const fs::path& bin,
                           bool client_library) {
  fs::copy_file(windows_build / "src/win32/zered.exe", bin / "zered.exe");
  if (client_library) {
    fs::copy_file(windows_build / "libmariadb/bin/libmariadb.dll", bin / "libmariadb.dll");
  }
}

ProgramFolder WindowsProgramFolder(const fs::path& root, const std::string& data_name) {
  // The third argument is the data folder as the Windows program names it, with a trailing
  // backslash.
  return ProgramFolder(root, data_name, WindowsPath(root / data_name) + "\\");
}

ProbedBox DismissBox(const std::string& probe, const std::vector<std::string>& environment,
                     int seconds) {
  // The probe gets its wait in seconds as an argument; the title line is read first, then the text
  // line.
  ChildProcess reader({kWine, probe, "box", std::to_string(seconds)}, environment);
  ProbedBox box;
  // Wine itself takes a few seconds to start the probe.
  if ((box.title = reader.ReadOutputLine(std::chrono::seconds(seconds + 10)))) {
    *box.title = WithoutCarriageReturn(*box.title);
  }
  // The text is read even when no title came, so a probe that wrote nothing costs up to 5 more
  // seconds.
  if ((box.text = reader.ReadOutputLine(5s))) *box.text = WithoutCarriageReturn(*box.text);
  return box;
}

void CloseWindow(const std::string& probe, const std::vector<std::string>& environment) {
  ChildProcess closer({kWine, probe, "close", "30"}, environment);
  // Wait gives nullopt when the probe has not ended within 60 seconds, twice the 30 seconds passed
  // to it.
  EXPECT_TRUE(closer.Wait(60s).has_value()) << "the window probe did not end";
}

}  // namespace zered::test
