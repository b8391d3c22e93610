// The program as a scheduler starts it: the real executable, copied into a program folder of
// its own, run with /A on the offscreen platform, where nobody could see a box: a failed run
// writes one line to standard error and ends with exit code 1. On a screen (a private Xvfb
// display) the failure box waits for the user as before.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/text_lines.h"
#include "support/child_process.h"
#include "support/fault_server.h"
#include "support/folder_contents.h"
#include "support/private_server.h"
#include "support/program_folder.h"
#include "support/unattended_run.h"
#include "support/velbor_database.h"

namespace zered {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::StartsWith;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTestRoot("zered_process_");
    ASSERT_FALSE(root_.empty());
    folder_.emplace(root_, "účetní data");
    bin_ = folder_->Bin();
    folder_->Install(ZERED_EXECUTABLE, "zered");
    folder_->UseTables("receivables");
  }

  void TearDown() override { fs::remove_all(root_); }

  void UseServer(const test::TestServer& server, int port = 0, const std::string& password = {}) {
    folder_->UseServer(server, port, password);
  }

  // `environment` adds to the test's own (QT_QPA_PLATFORM=offscreen).
  std::unique_ptr<test::ChildProcess> Start(std::vector<std::string> environment = {}) {
    return std::make_unique<test::ChildProcess>(
        std::vector<std::string>{(bin_ / "zered").string(), "/A"}, std::move(environment));
  }

  // The program's line on standard error (the toolkit may print its own lines first).
  static std::optional<std::string> ProgramLine(test::ChildProcess& process) {
    return test::ProgramLine(process, 90s);
  }

  // Runs the program to its end: a successful unattended run closes by itself, with exit code
  // 0 and nothing of its own on standard error.
  void ExpectSuccessfulRun() {
    const test::UnattendedRun run = test::RunUnattended(bin_ / "zered");
    ASSERT_TRUE(run.status.has_value()) << "the run did not end";
    EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0);
    for (const std::string& line : SplitLines(run.errors)) {
      EXPECT_THAT(line, ::testing::Not(StartsWith("zered:")));
    }
  }

  std::string Log() const { return test::ReadFileBytes(bin_ / "proto.txt"); }

  fs::path root_, bin_;
  std::optional<test::ProgramFolder> folder_;
};

struct FailureCase {
  const char* name;
  enum { kWrongPassword, kServerNeverGreets, kNothingAnswers, kDamagedTable } cause;
  const char* platform;  // the Qt platform: both draw nowhere
  const char* line;      // the whole line, or its start
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class UnattendedFailureTest : public ProcessTest,
                              public ::testing::WithParamInterface<FailureCase> {
 protected:
  // Sets up the failure; the silent servers live as long as the fixture.
  void Cause(decltype(FailureCase::cause) cause) {
    const test::TestServer server = test::GetTestServer();
    switch (cause) {
      case FailureCase::kWrongPassword:
        UseServer(server, 0, "wrong");
        break;
      case FailureCase::kServerNeverGreets:
      case FailureCase::kNothingAnswers:
        silent_ = std::make_unique<test::FaultServer>(
            std::vector<std::string>{cause == FailureCase::kServerNeverGreets ? "mute" : "deaf"});
        ASSERT_NE(silent_->Port(), 0);
        UseServer(server, silent_->Port());
        break;
      case FailureCase::kDamagedTable: {
        // A record length of 0: the table cursor's silent abort.
        UseServer(server);
        std::fstream table(root_ / "účetní data" / "fap.dbf",
                           std::ios::binary | std::ios::in | std::ios::out);
        table.seekp(10);
        table.write("\0\0", 2);
        break;
      }
    }
  }

  std::unique_ptr<test::FaultServer> silent_;
};

// A scheduler learns why the run did not arrive, and the process ends instead of waiting for a
// box nobody sees (with the scheduler's "do not start a new instance", every later run would
// be skipped behind it). The silent servers take the connection's own bound of 20 seconds.
TEST_P(UnattendedFailureTest, WhereNobodySeesABoxTheRunEndsWithOneAndALineOnStandardError) {
  const FailureCase& failure = GetParam();
  ASSERT_NO_FATAL_FAILURE(Cause(failure.cause));
  auto process = Start({std::string("QT_QPA_PLATFORM=") + failure.platform});
  const auto line = ProgramLine(*process);
  ASSERT_TRUE(line.has_value()) << "no line on standard error";
  EXPECT_THAT(*line, StartsWith(failure.line));
  const auto status = process->Wait(30s);
  ASSERT_TRUE(status.has_value()) << "the process waits behind a box nobody sees";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
  EXPECT_FALSE(fs::exists(bin_ / "proto.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnattendedFailureTest,
    ::testing::Values(
        FailureCase{"WrongPassword", FailureCase::kWrongPassword, "offscreen",
                    "zered: SQL Error: Access denied for user 'zered_admin'@'localhost' (using "
                    "password: YES)"},
        FailureCase{"ServerNeverGreets", FailureCase::kServerNeverGreets, "offscreen",
                    "zered: SQL Error: Lost connection to server at 'handshake: reading initial "
                    "communication packet', system error: 110."},
        FailureCase{"NothingAnswers", FailureCase::kNothingAnswers, "offscreen",
                    "zered: SQL Error: Can't connect to server on '127.0.0.1' (110)"},
        FailureCase{"SilentAbort", FailureCase::kDamagedTable, "offscreen",
                    "zered: Operation aborted."},
        FailureCase{"MinimalPlatform", FailureCase::kWrongPassword, "minimal",
                    "zered: SQL Error: Access denied for user 'zered_admin'@'localhost'"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Where someone looks at the screen, the failure box waits for the user exactly as before,
// and the line is written all the same.
TEST_F(UnattendedFailureTest, OnAScreenTheBoxWaitsForTheUser) {
  test::ChildProcess display(
      {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
  const auto number = display.ReadOutputLine(20s);
  if (!number) GTEST_SKIP() << "no X server (Xvfb) to show the box on";
  ASSERT_NO_FATAL_FAILURE(Cause(FailureCase::kWrongPassword));
  auto process = Start({"QT_QPA_PLATFORM=xcb", "DISPLAY=:" + *number});
  const auto line = ProgramLine(*process);
  ASSERT_TRUE(line.has_value()) << "no line on standard error";
  EXPECT_THAT(*line, StartsWith("zered: SQL Error: Access denied for user"));
  EXPECT_FALSE(process->Wait(1s).has_value()) << "the box did not wait";
  process->Kill();
  EXPECT_FALSE(fs::exists(bin_ / "proto.txt"));
}

// A scheduled run that starts while another holds the program folder ends at once and
// touches nothing; a killed holder leaves no lock behind.
TEST_F(ProcessTest, SecondRunWhileTheFirstHoldsTheLockTouchesNothing) {
  // The database "velbor" that the program names: on a server of this test alone.
  test::PrivateServer server(std::string(ZERED_TEST_BINARY_DIR) + "/mariadb_two_runs");
  ASSERT_NE(server.Info().port, 0);
  test::CreateVelborDatabase(server.Info(), "velbor");
  UseServer(server.Info());
  ExpectSuccessfulRun();
  const std::string log = Log();

  // The first run holds the lock while it waits for a server that never greets.
  test::FaultServer silent({"mute"});
  ASSERT_NE(silent.Port(), 0);
  UseServer(server.Info(), silent.Port());
  auto first = Start();
  ASSERT_TRUE(silent.Reported("accepted", 90s));
  const auto before = test::FolderContents(bin_);

  auto second = Start();
  const auto line = ProgramLine(*second);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "zered: The lock file \"" + (bin_ / "zered.lock").string() +
                       "\" is held: another run is in progress.");
  const auto refused = second->Wait(30s);
  ASSERT_TRUE(refused.has_value()) << "the refused run did not end";
  EXPECT_TRUE(WIFEXITED(*refused) && WEXITSTATUS(*refused) == 1);
  EXPECT_EQ(test::FolderContents(bin_), before);
  EXPECT_EQ(silent.NextReport(500ms), std::nullopt) << "the second run connected";

  // Killed while it holds the lock: the system releases it.
  first->Kill();
  UseServer(server.Info());
  ExpectSuccessfulRun();
  EXPECT_EQ(SplitLines(Log()).size(), 12u);
  EXPECT_EQ(Log().substr(0, log.size()), log);
  EXPECT_EQ(test::QueryRows(server.Info(), "velbor", "SELECT COUNT(*) FROM pohledavky"), "5\n");
}

}  // namespace
}  // namespace zered
