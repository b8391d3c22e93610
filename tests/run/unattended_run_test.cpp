// What a scheduler and an unattended machine get from the run: the exit code, no box where
// nobody looks, the one automatic start, a folder field that takes no input while a run is in
// progress, and a window that stays alive while an address does not answer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/text_lines.h"
#include "platform/file_lock.h"
#include "run/export_run.h"
#include "run/export_run_fixture.h"
#include "support/fault_server.h"
#include "support/velbor_database.h"

namespace zered {
namespace {

namespace fs = std::filesystem;

const std::string& Database() {
  static const std::string name = "velbor_unattended_" + std::to_string(getpid());
  return name;
}

// What the process writes to its standard error stream while the object lives.
class StandardErrorCapture {
 public:
  StandardErrorCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(STDERR_FILENO);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~StandardErrorCapture() {
    Restore();
    std::fclose(file_);
  }
  std::string Text() {
    Restore();
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

class UnattendedRunTest : public test::ExportRunFixture {
 protected:
  static void SetUpTestSuite() { test::CreateVelborDatabase(test::GetTestServer(), Database()); }
  static void TearDownTestSuite() {
    test::QueryRows(test::GetTestServer(), "", "DROP DATABASE " + Database());
  }

  void SetUp() override {
    ExportRunFixture::SetUp();
    UseServer(test::GetTestServer(), Database());
  }

  // One run ending as `outcome` says: "ok", "fails" (a step throws), "aborts" (the silent
  // abort), "refused" (another run holds the program folder). `observe` sees every step.
  void Run(TExportRun& run, const std::string& outcome,
           std::function<void(int)> observe = nullptr) {
    on_step_ = [outcome, observe](int step) {
      if (observe) observe(step);
      if (step != 6) return;
      if (outcome == "fails") throw Exception("no tables");
      if (outcome == "aborts") throw EAbort();
    };
    std::unique_ptr<TFileLock> other;
    if (outcome == "refused")
      other = std::make_unique<TFileLock>((folder_ / "zered.lock").string());
    run.Button3Click();
    on_step_ = nullptr;
  }
};

TEST_F(UnattendedRunTest, ExitCodeIsZeroOnlyWhenTheLastAutomaticRunArrived) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> runs;  // outcomes, in order
    int exit_code;
  } cases[] = {
      {{"/A"}, {}, 1},  // the window closed before any run
      {{"/A"}, {"ok"}, 0},
      {{"/A"}, {"fails"}, 1},
      {{"/A"}, {"aborts"}, 1},
      {{"/A"}, {"refused"}, 1},
      {{"/A"}, {"ok", "fails"}, 1},
      {{"/A"}, {"fails", "ok"}, 0},  // a run started by hand after the failure arrived
      {{}, {}, 0},
      {{}, {"fails"}, 0},
      {{}, {"ok", "aborts"}, 0},
  };
  for (const Case& c : cases) {
    std::string trace = c.arguments.empty() ? "normal:" : "automatic:";
    for (const std::string& outcome : c.runs) trace += " " + outcome;
    SCOPED_TRACE(trace);
    auto run = MakeRun(c.arguments);
    for (const std::string& outcome : c.runs) Run(*run, outcome);
    EXPECT_EQ(run->ExitCode(), c.exit_code);
  }
}

// The window settings file that cannot be saved at close comes after the run: the data
// arrived, but the scheduler still learns that something failed.
TEST_F(UnattendedRunTest, AFailureAfterTheLastRunMakesTheExitCodeOne) {
  auto run = MakeRun({"/A"});
  Run(*run, "ok");
  ASSERT_EQ(run->ExitCode(), 0);
  window_.ShowException(Exception("Unable to write to /x/zered.INI"));
  EXPECT_EQ(run->ExitCode(), 1);
}

// On a screen nobody looks at, a failed unattended run must not wait for a box: its line goes
// to standard error (and the system's log), and the window closes once the run has returned.
// Where the box can be seen, or in the normal mode, the box is shown as before.
TEST_F(UnattendedRunTest, FailureThatNobodyCanSeeShowsNoBoxAndClosesTheWindow) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool boxes_seen;
    const char* outcome;
    const char* line;  // on standard error, "" for none
    size_t boxes;
    int closed;
  } cases[] = {
      {"unseen failure", {"/A"}, false, "fails", "zered: no tables.\n", 0, 1},
      {"unseen silent abort", {"/A"}, false, "aborts", "zered: Operation aborted.\n", 0, 1},
      {"unseen refused run", {"/A"}, false, "refused", "zered: The lock file", 0, 1},
      {"unseen success", {"/A"}, false, "ok", "", 0, 1},
      {"seen failure", {"/A"}, true, "fails", "zered: no tables.\n", 1, 0},
      {"seen silent abort", {"/A"}, true, "aborts", "", 0, 0},
      {"normal mode, unseen", {}, false, "fails", "zered: no tables.\n", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_.shown_.clear();
    window_.closed_ = 0;
    window_.boxes_seen_ = c.boxes_seen;
    auto run = MakeRun(c.arguments);
    std::string errors;
    {
      StandardErrorCapture capture;
      Run(*run, c.outcome);
      errors = capture.Text();
    }
    if (*c.line == '\0') {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(errors.substr(0, std::string(c.line).size()), c.line);
      EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line";
    }
    EXPECT_EQ(window_.shown_.size(), c.boxes);
    EXPECT_EQ(window_.closed_, c.closed);
    EXPECT_FALSE(run->InProgress());
  }
  // A failed unseen run leaves the run log as it was.
  EXPECT_EQ(SplitLines(ReadLog()).size(), 6u);  // the one successful run's block
}

TEST_F(UnattendedRunTest, TheAutomaticModeStartsOnceWithOrWithoutAnActivation) {
  struct Case {
    std::vector<std::string> arguments;
    bool timer_first;
    bool starts;
  } cases[] = {{{"/A"}, true, true}, {{"/A"}, false, true}, {{}, true, false}, {{}, false, false}};
  for (const Case& c : cases) {
    auto run = MakeRun(c.arguments);
    if (c.timer_first) {
      EXPECT_EQ(run->StartsWithoutActivation(), c.starts);
      EXPECT_FALSE(run->StartsAtActivation());  // the late activation starts nothing
    } else {
      EXPECT_EQ(run->StartsAtActivation(), c.starts);
      EXPECT_FALSE(run->StartsWithoutActivation());
    }
    EXPECT_FALSE(run->StartsAtActivation());
  }
}

// A folder dialog opened inside a run would stall it: the field takes no input from the first
// step to the end of the run, and takes it again before any box is shown.
TEST_F(UnattendedRunTest, FolderFieldTakesNoInputWhileARunIsInProgress) {
  for (const char* outcome : {"ok", "fails", "refused"}) {
    SCOPED_TRACE(outcome);
    window_.shown_.clear();
    window_.folder_disabled_ = 0;
    auto run = MakeRun();
    std::vector<int> enabled_at;
    Run(*run, outcome, [&](int step) {
      if (window_.folder_enabled_) enabled_at.push_back(step);
    });
    EXPECT_TRUE(enabled_at.empty()) << "enabled at step " << enabled_at.front();
    EXPECT_EQ(window_.folder_disabled_, 1);
    ASSERT_EQ(window_.shown_.size(), 1u);
    EXPECT_TRUE(window_.shown_[0].folder_enabled);
    EXPECT_TRUE(window_.folder_enabled_);
  }
}

// An address that does not answer holds the connect up to its bound; the window handles its
// messages all the while, and a close asked for meanwhile waits for the run's end.
TEST_F(UnattendedRunTest, WindowStaysAliveWhileTheServerDoesNotAnswer) {
  test::FaultServer silent({"mute"});
  ASSERT_NE(silent.Port(), 0);
  UseServer(test::GetTestServer(), Database(), silent.Port());
  auto run = MakeRun();
  run->ZConnection1.SetProperties({"Codepage=cp1250", "Compress=yes", "timeout=2"});
  int step_now = 0;
  int handled_while_connecting = 0;
  bool close_granted = true;
  on_step_ = [&](int step) { step_now = step; };
  window_.on_messages_ = [&] {
    if (step_now != 23) return;
    if (++handled_while_connecting == 5) close_granted = run->CloseQuery();
  };
  run->Button3Click();
  EXPECT_GT(handled_while_connecting, 5);
  EXPECT_FALSE(close_granted);
  EXPECT_EQ(steps_.back(), 23);
  ASSERT_EQ(window_.shown_.size(), 1u);
  EXPECT_EQ(window_.shown_[0].text.rfind("SQL Error: Lost connection to server at 'handshake", 0),
            0u)
      << window_.shown_[0].text;
  EXPECT_EQ(window_.closed_, 1);
}

}  // namespace
}  // namespace zered
