// The Windows program under Wine as a scheduler and an office meet it: the exit code a task
// reports, a window station nobody sees (no box, the event log), a minimized start that never
// activates the window, the window while it waits for a server that does not answer, and the
// keyboard focus after Alt+Tab and after a box. The starter and the control probe are console
// programs in the same Wine prefix (tests/win32).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text_lines.h"
#include "support/child_process.h"
#include "support/fault_server.h"
#include "support/folder_contents.h"
#include "support/program_folder.h"
#include "support/velbor_database.h"
#include "support/wine_program.h"

namespace zered {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::kWine;
using test::WindowsPath;
using test::WithoutCarriageReturn;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const fs::path kWindowsBuild = ZERED_WINDOWS_BUILD;

class UnattendedWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = test::GetTestServer();
    ASSERT_NE(server_.port, 0);
    ASSERT_TRUE(test::WindowsProgramBuilt(kWindowsBuild));
    test::CreateVelborDatabase(server_, "velbor");
    server_.database = "velbor";
    root_ = test::MakeTestRoot("zered_unattended_");
    ASSERT_FALSE(root_.empty());
    folder_.emplace(test::WindowsProgramFolder(root_, "data"));
    bin_ = folder_->Bin();
    test::InstallWindowsProgram(kWindowsBuild, bin_);
    folder_->UseTables("receivables");
    UseServer();
  }

  void TearDown() override { fs::remove_all(root_); }

  void UseServer(int port = 0, const std::string& password = "") {
    folder_->UseServer(server_, port, password);
  }

  // Wine's log shows what the program reports to the Application event log ("err:eventlog").
  std::vector<std::string> Environment() const {
    return test::WineEnvironment(kWindowsBuild / "wine", "cs_CZ.UTF-8", "-all,err+eventlog");
  }

  std::string Tool(const char* name) const {
    return (kWindowsBuild / "tests/win32" / name).string();
  }

  // zered.exe with `arguments`, started on the user's desktop.
  std::unique_ptr<test::ChildProcess> StartProgram(std::vector<std::string> arguments) {
    std::vector<std::string> argv = {kWine, (bin_ / "zered.exe").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<test::ChildProcess>(argv, Environment());
  }

  struct Started {
    std::string result;  // "exit <code>" or "running"
    std::string errors;  // the program's standard error (and Wine's log)
  };
  // zered.exe /A started by the starter in `mode` ("station", "minimized").
  Started StartScheduled(const std::string& mode, int seconds = 60) {
    test::ChildProcess starter({kWine, Tool("scheduled_start.exe"), mode, std::to_string(seconds),
                                WindowsPath(bin_ / "zered.exe"), "/A"},
                               Environment());
    Started started;
    started.result = WithoutCarriageReturn(
        starter.ReadOutputLine(std::chrono::seconds(seconds + 60)).value_or("(no answer)"));
    started.errors = starter.ReadErrorToEnd(30s);
    starter.Wait(30s);
    return started;
  }

  // One line of the control probe's answer to `command`.
  std::string Probe(const std::string& command) {
    test::ChildProcess probe({kWine, Tool("control_probe.exe"), command}, Environment());
    return WithoutCarriageReturn(probe.ReadOutputLine(60s).value_or("(no answer)"));
  }

  // Reads and dismisses the next box with the window probe; its text.
  std::string DismissBox() {
    return test::DismissBox(Tool("window_probe.exe"), Environment(), 60).text.value_or("(no box)");
  }

  void CloseWindow() { test::CloseWindow(Tool("window_probe.exe"), Environment()); }

  static int ExitCode(const std::optional<int>& status) {
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }

  size_t LogLines() const { return SplitLines(test::ReadFileBytes(bin_ / "proto.txt")).size(); }

  test::TestServer server_;
  fs::path root_, bin_;
  std::optional<test::ProgramFolder> folder_;
};

// On a window station of its own nobody sees a box: the failed run writes its line, reports it
// to the event log and ends with 1 at once; a successful one ends with 0. A run that finds the
// program folder held ends with 1 as well and touches nothing.
TEST_F(UnattendedWineTest, OnAWindowStationNobodySeesARunEndsWithItsExitCodeAndNoBox) {
  const Started success = StartScheduled("station");
  EXPECT_EQ(success.result, "exit 0") << success.errors;
  EXPECT_EQ(LogLines(), 6u);

  UseServer(0, "wrong");
  const Started failure = StartScheduled("station");
  EXPECT_EQ(failure.result, "exit 1") << failure.errors;
  const std::string message = "SQL Error: Access denied for user '" + server_.admin_user;
  EXPECT_THAT(failure.errors, HasSubstr("zered: " + message));
  EXPECT_THAT(failure.errors, HasSubstr("err:eventlog:ReportEventW L\"" + message));
  EXPECT_EQ(LogLines(), 6u);

  // The first run holds the program folder while it waits for a server that never greets.
  test::FaultServer silent({"mute"});
  ASSERT_NE(silent.Port(), 0);
  UseServer(silent.Port());
  test::ChildProcess first(
      {kWine, Tool("scheduled_start.exe"), "station", "90", WindowsPath(bin_ / "zered.exe"), "/A"},
      Environment());
  ASSERT_TRUE(silent.Reported("accepted", 90s));
  const auto before = test::FolderContents(bin_);
  const Started refused = StartScheduled("station");
  EXPECT_EQ(refused.result, "exit 1");
  EXPECT_THAT(refused.errors, HasSubstr("is held: another run is in progress."));
  EXPECT_EQ(test::FolderContents(bin_), before);
  // The first ends by itself at the connect's bound, with 1.
  EXPECT_EQ(WithoutCarriageReturn(first.ReadOutputLine(90s).value_or("")), "exit 1");
}

// Where the box can be seen it waits for the user as before; the exit code after it is 1.
TEST_F(UnattendedWineTest, OnTheUsersDesktopTheBoxWaitsAndTheExitCodeIsOneAfterIt) {
  UseServer(0, "wrong");
  auto program = StartProgram({"/A"});
  EXPECT_THAT(DismissBox(), StartsWith("SQL Error: Access denied for user"));
  EXPECT_FALSE(program->Wait(1s).has_value()) << "the window closed with the box";
  CloseWindow();
  EXPECT_EQ(ExitCode(program->Wait(60s)), 1);
  EXPECT_FALSE(fs::exists(bin_ / "proto.txt"));
}

// A shortcut "Run: Minimized" or "start /min": the window is never activated, the run starts
// all the same and the process ends with 0.
TEST_F(UnattendedWineTest, MinimizedStartWithoutActivationRunsAndEnds) {
  const Started started = StartScheduled("minimized");
  EXPECT_EQ(started.result, "exit 0") << started.errors;
  EXPECT_EQ(LogLines(), 6u);
}

// While the connect waits for a server that does not answer, the window answers at once and
// the folder field takes no input; afterwards it takes input again.
TEST_F(UnattendedWineTest, WhileTheServerDoesNotAnswerTheWindowAnswersAndTheFieldTakesNoInput) {
  test::FaultServer silent({"mute"});
  ASSERT_NE(silent.Port(), 0);
  UseServer(silent.Port());
  auto program = StartProgram({"/A"});
  ASSERT_TRUE(silent.Reported("accepted", 90s));
  const std::string during = Probe("state");
  // "answered 1": within the 5 seconds after which Windows calls a window not responding.
  EXPECT_THAT(during, StartsWith("field 0 browse 0 answered 1 ")) << during;
  std::cout << "during the connect: " << during << " ms\n";
  EXPECT_THAT(DismissBox(), StartsWith("SQL Error: Lost connection to server at 'handshake"));
  EXPECT_THAT(Probe("state"), StartsWith("field 1 browse 1 answered 1 "));
  CloseWindow();
  EXPECT_EQ(ExitCode(program->Wait(60s)), 1);
}

// Tab goes round the field, its browse button and Send; the control that had the focus has it
// again after a run's box and after Alt+Tab to another program and back.
TEST_F(UnattendedWineTest, FocusGoesRoundWithTabAndComesBackAfterABoxAndAfterAltTab) {
  fs::remove(root_ / "data" / "fav.dbf");  // a run fails at once with a box
  auto program = StartProgram({});
  EXPECT_EQ(Probe("focus"), "field");
  EXPECT_EQ(Probe("tab"), "browse");
  EXPECT_EQ(Probe("tab"), "send");
  EXPECT_EQ(Probe("tab"), "field");
  EXPECT_EQ(Probe("tab"), "browse");

  Probe("send");
  EXPECT_THAT(DismissBox(), HasSubstr("fav.dbf"));
  EXPECT_EQ(Probe("focus"), "browse");
  EXPECT_EQ(Probe("away"), "browse");
  CloseWindow();
  EXPECT_EQ(ExitCode(program->Wait(60s)), 0);  // the normal mode
}

}  // namespace
}  // namespace zered
