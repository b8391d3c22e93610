#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace zered::test {

// How an unattended run (/A) of the Linux program ended.
struct UnattendedRun {
  std::optional<int> status;  // the exit status as waitpid gives it; nullopt: it did not end
  std::string errors;         // what it wrote to standard error
};

// Runs `program` with /A, in the test's environment plus `environment` ("NAME=value"), to its
// end: up to 120 seconds until its standard error closes, then up to 10 for the process.
UnattendedRun RunUnattended(const std::filesystem::path& program,
                            std::vector<std::string> environment = {});

// The program's own line on standard error ("zered: ..."), past what the toolkit may print
// first; nullopt when standard error ends or `timeout` passes before it.
std::optional<std::string> ProgramLine(ChildProcess& process, std::chrono::milliseconds timeout);

}  // namespace zered::test
