/*
 * Drives mariadb_server.sh with start, stop, kill or resume for one folder. Construction starts
 * the server and reads its connection details, and destruction stops it. Each script call that
 * does not exit with 0 fails the test without throwing.
 */
#include "support/private_server.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

namespace zered::test {

PrivateServer::PrivateServer(std::string folder, std::vector<std::string> options)
    : folder_(std::move(folder)) {
  Script("start", options);
  info_ = ReadTestServer(folder_);
  EXPECT_NE(info_.port, 0) << "the private server in " << folder_ << " did not start";
}

PrivateServer::~PrivateServer() { Script("stop"); }

void PrivateServer::Kill() { Script("kill"); }

void PrivateServer::Resume() { Script("resume"); }

void PrivateServer::Script(const char* action, const std::vector<std::string>& options) {
  std::string command = std::string("sh '") + ZERED_TEST_SOURCE_DIR +
                        "/support/mariadb_server.sh' " + action + " '" + folder_ + "'";
  // Each option is single-quoted on its own, so an option containing spaces reaches the script as
  // one argument.
  for (const std::string& option : options) command += " '" + option + "'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

}  // namespace zered::test
