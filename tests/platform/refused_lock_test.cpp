// The run's lock where the file system refuses locks: an NFS mount without its lock service
// answers flock with ENOLCK. A child process has the kernel give its flock calls that answer
// (a seccomp filter), so the test needs no such mount. Linux only; Windows has its own case in
// windows_held_file_test.cpp.
#ifdef __linux__

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "base/exceptions.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace zered {
namespace {

// From now on this process's flock calls fail with `error_number`; false when the kernel
// offers no seccomp filters.
bool RefuseLocks(int error_number) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<unsigned>(error_number) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// What taking the lock on `path` gives in a child process whose flock calls fail with
// `error_number`: "locked", "held", the failure's message, or "no seccomp".
std::string LockWithLocksRefused(const std::string& path, int error_number) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::string outcome = "no seccomp";
    if (RefuseLocks(error_number)) {
      try {
        outcome = TFileLock(path).Locked() ? "locked" : "held";
      } catch (const Exception& e) {
        outcome = e.Message();
      }
    }
    const ssize_t written = ::write(pipe_fds[1], outcome.data(), outcome.size());
    ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string outcome;
  char buffer[512];
  ssize_t got;
  while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) outcome.append(buffer, got);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return outcome;
}

// Only another holder means another run; any other refusal names the file and the reason.
TEST(RefusedLockTest, OnlyAnotherHolderMeansAnotherRun) {
  const test::TempFolder folder;
  const std::string path = folder.File("zered.lock");
  const std::string refused = LockWithLocksRefused(path, ENOLCK);
  if (refused == "no seccomp") GTEST_SKIP() << "the kernel offers no seccomp filters";
  EXPECT_EQ(refused, "Cannot lock file \"" + path + "\". " + SystemErrorReason(ENOLCK));
  EXPECT_EQ(LockWithLocksRefused(path, EWOULDBLOCK), "held");
  EXPECT_EQ(folder.Get("zered.lock"), "");
}

}  // namespace
}  // namespace zered

#endif  // __linux__
