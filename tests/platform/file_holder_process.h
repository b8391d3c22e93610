#pragma once

#include <string>

namespace zered::test {

// The file holder (file_holder.cpp) started as a second process, with pipes on its standard
// input and output. Windows only. The destructor lets a holder that waits for its input go on
// and waits for it to end.
class FileHolder {
 public:
  // `arguments` follow the holder's name on its command line.
  explicit FileHolder(const std::string& arguments);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  // The holder's output up to its next line break.
  std::string FirstLine();
  // Lets a holder that waits for the end of its input go on.
  void CloseInput();
  // The exit code once the holder has ended, with what else it printed.
  std::string Wait();

 private:
  void* process_ = nullptr;  // HANDLEs
  void* input_write_ = nullptr;
  void* output_read_ = nullptr;
};

}  // namespace zered::test
