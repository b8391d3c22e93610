/*
 * Runs the Linux program unattended to its end, and picks the program's own line out of its
 * standard error; both go through ChildProcess.
 */
#include "support/unattended_run.h"

namespace zered::test {

using namespace std::chrono_literals;

UnattendedRun RunUnattended(const std::filesystem::path& program,
                            std::vector<std::string> environment) {
  ChildProcess process({program.string(), "/A"}, std::move(environment));
  UnattendedRun run;
  // Reading standard error until it closes, before waiting, keeps a program that writes a lot from
  // sitting on a full pipe while Wait runs.
  run.errors = process.ReadErrorToEnd(120s);
  run.status = process.Wait(10s);
  return run;
}

std::optional<std::string> ProgramLine(ChildProcess& process, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each read gets only the time left to the single deadline, so lines the toolkit prints first
    // cannot stretch the whole wait past `timeout`.
    const auto line = process.ReadErrorLine(std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()));
    if (!line) return std::nullopt;
    if (line->starts_with("zered:")) return line;
  }
  return std::nullopt;
}

}  // namespace zered::test
