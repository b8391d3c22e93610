/*
 * Drives the mariadb command-line client through a shell to make, drop and query test databases,
 * and writes the connection settings file the program reads. ClientCommand builds each command
 * line with the admin user and password shell-quoted. Run executes it and returns stdout, with
 * stderr merged by the callers' trailing 2>&1, and adds a test failure when the client does not
 * exit with 0.
 */
#include "support/velbor_database.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <fstream>

namespace zered::test {
namespace {

// Wraps text in single quotes for the shell; each quote inside becomes '\'' (close, escaped quote,
// reopen), so it's gives 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// An empty `database` leaves the client without a current database, as the create and drop
// statements need.
std::string ClientCommand(const TestServer& server, const std::string& database) {
  return "mariadb --no-defaults --protocol=TCP -h " + server.host + " -P " +
         std::to_string(server.port) + " -u " + Quoted(server.admin_user) + " -p" +
         Quoted(server.admin_password) + " --default-character-set=utf8mb4 " + database;
}

std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  char buffer[4096];
  // Reads until fread gives 0, at the end of the output or on an error.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a waitpid-style status: only a normal exit with code 0 passes, and the failure
  // shows the command and what it printed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
  return output;
}

}  // namespace

void CreateVelborDatabase(const TestServer& server, const std::string& database) {
  Run(ClientCommand(server, "") + " -e " +
      Quoted("DROP DATABASE IF EXISTS " + database + "; CREATE DATABASE " + database +
             " CHARACTER SET utf8mb4 COLLATE utf8mb4_czech_ci") +
      " 2>&1");
  // The schema file, beside the tests' source folder in demo/, is fed to the client on standard
  // input.
  Run(ClientCommand(server, database) + " < " +
      Quoted(std::string(ZERED_TEST_SOURCE_DIR) + "/../demo/schema.sql") + " 2>&1");
}

void DropVelborDatabase(const TestServer& server, const std::string& database) {
  if (database.empty()) return;
  Run(ClientCommand(server, "") + " -e " + Quoted("DROP DATABASE IF EXISTS " + database) + " 2>&1");
}

std::string QueryRows(const TestServer& server, const std::string& database,
                      const std::string& sql) {
  return Run(ClientCommand(server, database) + " --batch --raw --skip-column-names -e " +
             Quoted(sql) + " 2>&1");
}

void WriteConnectionSettings(const std::string& folder, const TestServer& server, int port) {
  // Binary mode keeps the CR LF line ends exactly as written; with `port` 0 the server's own port
  // is used.
  std::ofstream(folder + "velbor05.ini", std::ios::binary)
      << "[LogON]\r\nIP=" << server.host << "\r\nUser=" << server.admin_user
      << "\r\nPassword=" << server.admin_password
      << "\r\nSQLport=" << (port != 0 ? port : server.port) << "\r\n";
}

}  // namespace zered::test
