/*
 * Lays out throwaway program folders for end-to-end tests. MakeTestRoot makes a unique temporary
 * root. ProgramFolder creates bin and a data folder under it and seeds the window settings file.
 * Its other methods copy in programs and fixture tables and write velbor05.ini into the root,
 * while the object itself only keeps its three paths.
 */
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "support/folder_contents.h"
#include "support/velbor_database.h"

namespace zered::test {

namespace fs = std::filesystem;

fs::path MakeTestRoot(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the trailing XXXXXX in the buffer itself, which is why pattern is passed
  // through data() and then returned as the made path.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "no temporary folder could be made from " << pattern;
    return {};
  }
  return pattern;
}

ProgramFolder::ProgramFolder(const fs::path& root, const std::string& data_name)
    : ProgramFolder(root, data_name, (root / data_name).string() + "/") {}

ProgramFolder::ProgramFolder(const fs::path& root, const std::string& data_name,
                             const std::string& data_text)
    : root_(root), bin_(root / "bin"), data_(root / data_name) {
  fs::create_directories(bin_);
  fs::create_directories(data_);
  // Binary mode keeps the CR LF line ends exactly as written; an existing zered.INI is
  // overwritten.
  std::ofstream(bin_ / "zered.INI", std::ios::binary)
      << "[TForm1]\r\nLMDBrowseEdit1_Path=" << data_text << "\r\n";
}

void ProgramFolder::Install(const fs::path& file, const std::string& name) const {
  // copy_file without options throws when the target already exists, so installing the same name
  // twice fails.
  fs::copy_file(file, bin_ / (name.empty() ? file.filename() : fs::path(name)));
}

void ProgramFolder::UseTables(const std::string& fixture_case) const {
  const fs::path tables = fs::path(ZERED_TEST_SOURCE_DIR) / "fixtures/e2e" / fixture_case;
  for (const auto& entry : fs::directory_iterator(tables)) {
    fs::copy_file(entry.path(), data_ / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  }
}

void ProgramFolder::UseServer(const TestServer& server, int port,
                              const std::string& password) const {
  TestServer settings = server;
  // An empty password leaves the server's own admin password in place.
  if (!password.empty()) settings.admin_password = password;
  WriteConnectionSettings(root_.string() + "/", settings, port);
}

void ProgramFolder::AddConnectionSettings(const std::string& lines) const {
  // Append mode keeps whatever the file already holds and adds the lines after it.
  std::ofstream(root_ / "velbor05.ini", std::ios::binary | std::ios::app) << lines;
}

std::string ProgramFolder::File(const std::string& name) const {
  return ReadFileBytes(bin_ / name);
}

}  // namespace zered::test
