#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/program_folder.h"

namespace zered::test {

// Wine's loader of 64-bit Windows programs and its server, as Debian installs them.
inline constexpr char kWine[] = "/usr/lib/wine/wine64";
inline constexpr char kWineServer[] = "/usr/lib/wine/wineserver";

// How Wine names a file of this machine: drive Z: is the root folder.
std::string WindowsPath(const std::filesystem::path& path);

// The environment of a Windows program under Wine: the Wine prefix `prefix`, Wine's log as
// `debug` sets it, no .NET and HTML runtimes (a fresh prefix would offer to install them), and
// the regional settings of `locale` (a Czech office's by default: ANSI code page 1250).
std::vector<std::string> WineEnvironment(const std::filesystem::path& prefix,
                                         const std::string& locale = "cs_CZ.UTF-8",
                                         const std::string& debug = "-all");

// Ends the Wine processes of the prefix that `environment` names (wineserver -k), waiting up to
// `timeout` for that.
void StopWine(const std::vector<std::string>& environment, std::chrono::milliseconds timeout);

// `line` without the CR at the end of a Windows program's text mode line.
std::string WithoutCarriageReturn(std::string line);

// Whether the Windows build `windows_build` holds zered.exe; the failure says how to build it.
::testing::AssertionResult WindowsProgramBuilt(const std::filesystem::path& windows_build);

// Copies zered.exe of `windows_build` into `bin`, and with `client_library` the client library
// libmariadb.dll that scripts/build-libmariadb-dll keeps there.
void InstallWindowsProgram(const std::filesystem::path& windows_build,
                           const std::filesystem::path& bin, bool client_library = true);

// A program folder for the Windows program whose window settings name the data folder
// <root>/<data_name> (ASCII) as the program does: "Z:\...\".
ProgramFolder WindowsProgramFolder(const std::filesystem::path& root, const std::string& data_name);

// A message box as the window probe reads it; a line the probe did not write is nullopt.
struct ProbedBox {
  std::optional<std::string> title;
  std::optional<std::string> text;
};

// Has the window probe `probe` wait up to `seconds` for the next message box, read it and
// dismiss it.
ProbedBox DismissBox(const std::string& probe, const std::vector<std::string>& environment,
                     int seconds);

// Has the window probe `probe` close the program's window; the probe has to end within a
// minute.
void CloseWindow(const std::string& probe, const std::vector<std::string>& environment);

}  // namespace zered::test
