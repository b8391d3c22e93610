#pragma once

#include <filesystem>
#include <string>

#include "support/test_server.h"

namespace zered::test {

// A fresh folder <system temporary folder>/<prefix>XXXXXX for one test's program folders; the
// test removes it. Fails the test and returns an empty path when none can be made.
std::filesystem::path MakeTestRoot(const std::string& prefix);

// A program folder as a user lays one out: the program in <root>/bin, the connection settings
// <root>/velbor05.ini one folder above it, the data folder <root>/<data name> beside it, and the
// window settings file bin/zered.INI remembering the data folder. Holds paths only: the files
// stay when the object goes.
class ProgramFolder {
 public:
  // Makes bin and the data folder; the window settings file names the data folder as the Linux
  // program does (its full path and "/").
  ProgramFolder(const std::filesystem::path& root, const std::string& data_name);
  // The same, with `data_text` as the window settings file's name of the data folder (for the
  // Windows program "Z:\...\" in its ANSI code page).
  ProgramFolder(const std::filesystem::path& root, const std::string& data_name,
                const std::string& data_text);

  const std::filesystem::path& Root() const { return root_; }
  const std::filesystem::path& Bin() const { return bin_; }
  const std::filesystem::path& Data() const { return data_; }

  // Copies `file` into bin, named `name` (or as `file` is when `name` is empty).
  void Install(const std::filesystem::path& file, const std::string& name = "") const;
  // Copies the fixture tables of tests/fixtures/e2e/<fixture_case> into the data folder, over
  // the files of the same names.
  void UseTables(const std::string& fixture_case) const;
  // Writes velbor05.ini for the admin user of `server`; `port` (when not 0) and `password`
  // (when not empty) stand in for the server's.
  void UseServer(const TestServer& server, int port = 0, const std::string& password = "") const;
  // Appends `lines` (each ending in CR LF) to velbor05.ini, that is to its section LogON.
  void AddConnectionSettings(const std::string& lines) const;
  // The bytes of bin/<name>; empty when it cannot be read.
  std::string File(const std::string& name) const;

 private:
  std::filesystem::path root_, bin_, data_;
};

}  // namespace zered::test
