/*
 * Starts the holder executable as a child process whose standard input and output are anonymous
 * pipes, then reads its answers and exit code. The parent keeps input_write_ and output_read_; the
 * child's ends are closed here once it has started, so each side sees the pipe end when the other
 * closes. FirstLine reads the holder's first reply, and Wait closes the input, drains the output
 * and only then waits for the process.
 */
#include "file_holder_process.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace zered::test {

FileHolder::FileHolder(const std::string& arguments) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input_read = nullptr;
  HANDLE output_write = nullptr;
  if (!::CreatePipe(&input_read, &input_write_, &inherited, 0) ||
      !::CreatePipe(&output_read_, &output_write, &inherited, 0)) {
    ADD_FAILURE() << "no pipes: " << ::GetLastError();
    return;
  }
  ::SetHandleInformation(input_write_, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(output_read_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_read;
  startup.hStdOutput = output_write;
  startup.hStdError = output_write;
  std::string command_line = "\"" + std::string(ZERED_FILE_HOLDER) + "\" " + arguments;
  PROCESS_INFORMATION process{};
  if (::CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
    process_ = process.hProcess;
    ::CloseHandle(process.hThread);
  } else {
    ADD_FAILURE() << "cannot start " << command_line << ": " << ::GetLastError();
  }
  ::CloseHandle(input_read);
  ::CloseHandle(output_write);
}

FileHolder::~FileHolder() {
  Wait();
  if (output_read_ != nullptr) ::CloseHandle(output_read_);
}

std::string FileHolder::FirstLine() {
  std::string line;
  char c = 0;
  DWORD got = 0;
  // One byte at a time, so nothing past the line break is taken from the pipe; the rest is left
  // for Wait.
  while (::ReadFile(output_read_, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
    if (c != '\r') line += c;
  }
  return line;
}

void FileHolder::CloseInput() {
  if (input_write_ != nullptr) ::CloseHandle(input_write_);
  input_write_ = nullptr;
}

std::string FileHolder::Wait() {
  // The input must be closed before draining, or a holder waiting for its input to end never exits
  // and the read loop below never ends.
  CloseInput();
  if (process_ == nullptr) return "not started";
  std::string output;
  char buffer[256];
  DWORD got = 0;
  while (::ReadFile(output_read_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    output.append(buffer, got);
  }
  ::WaitForSingleObject(process_, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process_, &code);
  ::CloseHandle(process_);
  process_ = nullptr;
  return std::to_string(code) + output;
}

}  // namespace zered::test
