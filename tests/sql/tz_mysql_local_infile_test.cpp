// The server's local-file requests: only the file that the executing LOAD DATA LOCAL INFILE
// statement names is ever sent. A hostile server (rogue_server.py) asks for files at will.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "platform/process.h"
#include "sql/tz_connection.h"
#include "sql/tz_mysql_local_infile_gate.h"
#include "support/mariadb_test_connection.h"

namespace zered {
namespace {

namespace fs = std::filesystem;

TEST(TZMySQLLocalInfileGateTest, FindsTheFileTheStatementNames) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"LOAD DATA LOCAL INFILE \r\n'sa2.txt'\r\n INTO TABLE p  CHARACTER SET cp1250 FIELDS "
       "TERMINATED BY \"|\"\r\n",
       "sa2.txt"},
      {"/* note */\r\n -- line\r\n# hash\n load data low_priority local infile \"a b.txt\" "
       "into table t",
       "a b.txt"},
      {"LOAD DATA CONCURRENT LOCAL INFILE 'it''s\\\\x\\'.txt' INTO TABLE t", "it's\\x'.txt"},
      {"LOAD DATA INFILE 'server.txt' INTO TABLE t", std::nullopt},
      {"SELECT 'LOAD DATA LOCAL INFILE ''x'''", std::nullopt},
      {"LOAD DATA LOCAL INFILE @name INTO TABLE t", std::nullopt},
      {"/*!LOAD DATA LOCAL INFILE 'x' INTO TABLE t */", std::nullopt},
      {"LOAD DATA LOCAL INFILE 'unterminated", std::nullopt},
      {"LOAD DATALOCAL INFILE 'x'", std::nullopt},
  };
  for (const auto& [sql, expected] : cases) {
    std::string name;
    bool found = TZMySQLLocalInfileGate::LocalInfileName(sql, name);
    EXPECT_EQ(found, expected.has_value()) << sql;
    // The name is compared only when both the parser and the case agree that one exists; a
    // mismatch in found is already reported above.
    if (found && expected) {
      EXPECT_EQ(name, *expected) << sql;
    }
  }
}

// Per the cases, both the requested path and the statement's name are resolved against the current
// folder before comparing. So relative, absolute and ./x/.. forms of sa2.txt pass, while another
// file, a longer name, a parent folder, an empty request or a statement naming nothing are
// refused.
TEST(TZMySQLLocalInfileGateTest, ServesOnlyTheNamedFileResolvedAgainstTheCurrentFolder) {
  const std::string load = "LOAD DATA LOCAL INFILE 'sa2.txt' INTO TABLE t";
  const std::string cwd = GetCurrentDir();
  struct Case {
    std::string sql;
    std::string requested;
    bool served;
  };
  const std::vector<Case> cases = {
      {load, "sa2.txt", true},
      {load, cwd + "/sa2.txt", true},
      {load, "./x/../sa2.txt", true},
      {"LOAD DATA LOCAL INFILE '" + cwd + "/sa2.txt' INTO TABLE t", "sa2.txt", true},
      {load, "/etc/passwd", false},
      {load, "sa2.txt.bak", false},
      {load, "../sa2.txt", false},
      {load, "", false},
      {"SELECT 1", "sa2.txt", false},
      {"LOAD DATA LOCAL INFILE '' INTO TABLE t", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TZMySQLLocalInfileGate::Allows(c.sql, c.requested), c.served)
        << c.sql << " / " << c.requested;
  }

  // The instance refuses every request until BeginStatement records a statement, and again after
  // EndStatement, so a request arriving between statements is refused.
  TZMySQLLocalInfileGate gate;
  EXPECT_FALSE(gate.Serves("sa2.txt"));  // no statement runs
  gate.BeginStatement(load);
  EXPECT_TRUE(gate.Serves("sa2.txt"));
  gate.EndStatement();
  EXPECT_FALSE(gate.Serves("sa2.txt"));
}

// Each test gets its own folder with program/ as the current folder holding allowed.txt, and
// private/secret.txt outside it; the secret is what a wrongly served request would leak.
class RogueServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest may run the tests of this file in parallel processes.
    folder_ = fs::path(ZERED_TEST_BINARY_DIR) / "rogue_server" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run, such as capture.bin, are removed first so they cannot make a
    // test pass.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "program");
    fs::create_directories(folder_ / "private");
    secret_ = (folder_ / "private" / "secret.txt").string();
    std::ofstream(secret_, std::ios::binary) << "TOP-SECRET-CONTENT";
    std::ofstream(folder_ / "program" / "allowed.txt", std::ios::binary) << "1|allowed\r\n";
    previous_dir_ = GetCurrentDir();
    // ASSERT here stops the test body when the folder cannot be entered, since every relative name
    // in the cases would otherwise resolve elsewhere.
    ASSERT_TRUE(SetCurrentDir((folder_ / "program").string()));
  }

  // Restores the previous folder so later tests in the same process start where they expect.
  void TearDown() override { SetCurrentDir(previous_dir_); }

  // Runs `sql` on a connection to a rogue server that answers with a request for `requested`.
  // Returns what the client sent as file content; `error` receives the failure, if any. With
  // `packet_sizes`, the connection is compressed and receives the sizes of the compressed
  // packets that carried the file.
  std::string RunAgainstRogueServer(const std::string& sql, const std::string& requested,
                                    std::string& error, std::vector<int>* packet_sizes = nullptr) {
    std::string capture = (folder_ / "capture.bin").string();
    std::string packets = (folder_ / "packets.txt").string();
    std::string script = fs::path(ZERED_TEST_FIXTURES).parent_path() / "sql" / "rogue_server.py";
    // The script gets the path to request, the capture file where it writes what the client sent
    // and, optionally, a file for packet sizes, each single-quoted for the shell.
    std::string command = "python3 '" + script + "' '" + requested + "' '" + capture + "'";
    if (packet_sizes != nullptr) command += " '" + packets + "'";
    FILE* server = popen(command.c_str(), "r");
    if (server == nullptr) {
      ADD_FAILURE() << "cannot start " << command;
      return {};
    }
    char line[32] = {};
    int port = 0;
    // The server's first output line is its port; a missing or non-numeric line leaves port 0, and
    // then no connection is tried.
    if (std::fgets(line, sizeof(line), server) != nullptr) port = std::atoi(line);
    EXPECT_NE(port, 0) << "the rogue server did not report its port";
    if (port != 0) {
      TZConnection connection;
      connection.SetProtocol("mysql-5");
      connection.SetHostName("127.0.0.1");
      connection.SetPort(port);
      connection.SetDatabase("velbor");
      connection.SetUser("root");
      if (packet_sizes != nullptr) connection.SetProperties({"Compress=yes"});
      try {
        connection.Connect();
        // Connection and statement failures are kept in error instead of failing the test, because
        // most cases expect a refusal.
        test::Execute(connection, sql);
      } catch (const Exception& e) {
        error = e.Message();
      }
    }
    // pclose waits for the server process to end before the files it wrote are read.
    pclose(server);
    if (packet_sizes != nullptr) {
      std::ifstream sizes(packets);
      // Reads whitespace-separated integers until the first that does not parse.
      for (int size; sizes >> size;) packet_sizes->push_back(size);
    }
    // A capture file that was never written reads as an empty string, which is what the refusal
    // cases expect.
    std::ifstream in(capture, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  fs::path folder_;
  std::string secret_;
  std::string previous_dir_;
};

// A statement naming no file, and a LOAD DATA naming allowed.txt, both refuse any other path. This
// includes the secret given by absolute path and a ../ path leaving the current folder. The error
// quotes the requested name.
TEST_F(RogueServerTest, RequestsForFilesTheStatementDoesNotNameAreRefused) {
  const std::string load = "LOAD DATA LOCAL INFILE 'allowed.txt' INTO TABLE t";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SELECT 1", secret_},
      {"SELECT 1", "allowed.txt"},
      {load, secret_},
      {load, "../private/secret.txt"},
  };
  for (const auto& [sql, requested] : cases) {
    SCOPED_TRACE(sql + " / " + requested);
    std::string error;
    std::string sent = RunAgainstRogueServer(sql, requested, error);
    // An empty capture shows that not even part of the file went out.
    EXPECT_EQ(sent, "");
    EXPECT_EQ(error, "SQL Error: The server asked for the local file \"" + requested +
                         "\", which the statement does not name; the request was refused");
  }
}

TEST_F(RogueServerTest, TheNamedFileIsServed) {
  std::string error;
  std::string sent = RunAgainstRogueServer("LOAD DATA LOCAL INFILE 'allowed.txt' INTO TABLE t",
                                           "allowed.txt", error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(sent, "1|allowed\r\n");
}

// The MariaDB client sends a local file in packets of its 16 KiB network buffer, compressed one
// by one; so does the connection, where the client library's default would be 8 KiB.
TEST_F(RogueServerTest, TheFileGoesInPacketsOfTheClientsSize) {
  std::string content;
  // Lines such as "0|invoice\r\n" are appended until the content passes 100000 bytes, more than 6
  // × 16384 = 98304, which is enough for the packet-count check below.
  for (int n = 0; content.size() < 100000; ++n) content += std::to_string(n) + "|invoice\r\n";
  std::ofstream(folder_ / "program" / "big.txt", std::ios::binary) << content;
  std::string error;
  std::vector<int> sizes;
  const std::string sent = RunAgainstRogueServer("LOAD DATA LOCAL INFILE 'big.txt' INTO TABLE t",
                                                 "big.txt", error, &sizes);
  EXPECT_EQ(error, "");
  EXPECT_EQ(sent, content);
  ASSERT_GE(sizes.size(), 6u);
  // Every packet but the last must be a full 16384 bytes, and the last holds the rest, at most
  // 16384.
  EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.end() - 1),
            std::vector<int>(sizes.size() - 1, 16384));
  EXPECT_LE(sizes.back(), 16384);
}

}  // namespace
}  // namespace zered
