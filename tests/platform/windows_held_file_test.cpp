// Another process that holds a whole file for a moment, as virus scanners, backups and sync
// clients do with a new file and the accounting program with a table it packs: opening and
// replacing wait for it to let go, up to a limit, then fail with the system's reason. Also a
// run lock that the system refuses. Built for Windows only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/exceptions.h"
#include "file_holder_process.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/private_profile.h"
#include "support/temp_folder.h"

// Last: its macros would rename the program's own functions in the headers above.
#include <windows.h>
// winbase.h names its win.ini function so.
#undef WriteProfileString

namespace zered {
namespace {

using std::chrono::milliseconds;

// `path` held by a second process with `sharing` ("rw" as scanners share, "r", "none") until
// Release or the end of the object.
class HeldFile {
 public:
  HeldFile(const std::string& path, const std::string& sharing)
      : holder_("hold \"" + path + "\" " + sharing + " 0") {
    EXPECT_EQ(holder_.FirstLine(), "held") << path << " " << sharing;
  }
  ~HeldFile() { Released(); }

  // Lets the holder go `delay` from now, while the test waits for the file.
  void ReleaseAfter(milliseconds delay) {
    releaser_ = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      holder_.CloseInput();
    });
  }
  // Once the holder has let go: its exit code and output.
  std::string Released() {
    if (releaser_.joinable()) releaser_.join();
    holder_.CloseInput();
    const std::string line = holder_.FirstLine();
    return holder_.Wait() + line;
  }

 private:
  test::FileHolder holder_;
  std::thread releaser_;
};

constexpr milliseconds kAtOnce{0};
constexpr milliseconds kHolding{300};

class HeldFileTest : public testing::Test {
 protected:
  // The names in the folder besides `name`: temporary files left behind.
  std::string Others(const std::string& name) const {
    std::string others;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
      if (entry.path().filename() != name) others += entry.path().filename().string() + " ";
    }
    return others;
  }

  test::TempFolder folder_;
};

// The run's files are replaced by a rename over them, which another process's open handle keeps
// out (Windows and Wine answer it with access denied, whatever that process shares).
TEST_F(HeldFileTest, ReplaceWaitsForTheHolderAndGivesUpAfterTheLimitKeepingTheOldFile) {
  const std::string path = folder_.File("proto.txt");
  for (const char* sharing : {"rw", "none"}) {
    folder_.Put("proto.txt", "old");
    {
      HeldFile held(path, sharing);
      try {
        TAtomicFileWriter writer(path, kAtOnce);
        writer.Write("new");
        writer.Commit();
        ADD_FAILURE() << "replaced a held file, sharing " << sharing;
      } catch (const EFCreateError& e) {
        const std::string start = "Cannot create file \"" + path + "\". ";
        EXPECT_TRUE(e.Message() == start + SystemErrorReason(ERROR_ACCESS_DENIED) ||
                    e.Message() == start + SystemErrorReason(ERROR_SHARING_VIOLATION))
            << e.Message();
      }
    }
    EXPECT_EQ(folder_.Get("proto.txt"), "old");
    EXPECT_EQ(Others("proto.txt"), "");

    HeldFile held(path, sharing);
    held.ReleaseAfter(kHolding);
    EXPECT_NO_THROW(ReplaceFileAtomically(path, "new")) << sharing;
    EXPECT_EQ(held.Released(), "0released");
    EXPECT_EQ(folder_.Get("proto.txt"), "new");
    EXPECT_EQ(Others("proto.txt"), "");
  }
}

// Reads share everything, so a scanner never keeps them out; the accounting program packing a
// table shares nothing.
TEST_F(HeldFileTest, OpenWaitsOnlyForAHolderThatSharesNothing) {
  const std::string path = folder_.File("fap.dbf");
  folder_.Put("fap.dbf", "table");
  char byte = 0;
  {
    HeldFile held(path, "rw");
    EXPECT_EQ(TReadOnlyFile(path, TReadOnlyFile::kLockWaitLimit, kAtOnce).ReadAt(0, &byte, 1), 1u);
  }
  HeldFile held(path, "none");
  try {
    TReadOnlyFile file(path, TReadOnlyFile::kLockWaitLimit, kAtOnce);
    ADD_FAILURE() << "opened a file held without sharing";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(),
              "Cannot open file \"" + path + "\". " + SystemErrorReason(ERROR_SHARING_VIOLATION));
  }
  held.ReleaseAfter(kHolding);
  const TReadOnlyFile file(path);
  EXPECT_EQ(file.ReadAt(0, &byte, 1), 1u);
  EXPECT_EQ(byte, 't');
  EXPECT_EQ(held.Released(), "0released");
}

// WritePrivateProfileStringA rewrites the file in place: a holder that shares writes (as
// scanners do) lets it through, one that shares only reads, or nothing, keeps it out.
TEST_F(HeldFileTest, ProfileWriteWaitsForAHolderThatSharesNoWrites) {
  const std::string path = folder_.File("zered.INI");
  for (const char* sharing : {"rw", "r", "none"}) {
    folder_.Put("zered.INI", "[TForm1]\r\nFormVersion=0\r\n");
    if (std::string(sharing) != "rw") {
      {
        HeldFile held(path, sharing);
        EXPECT_FALSE(WriteProfileString(path, "TForm1", "FormVersion", "1", kAtOnce)) << sharing;
      }
      EXPECT_EQ(folder_.Get("zered.INI"), "[TForm1]\r\nFormVersion=0\r\n");
    }
    HeldFile held(path, sharing);
    held.ReleaseAfter(kHolding);
    EXPECT_TRUE(WriteProfileString(path, "TForm1", "FormVersion", "2")) << sharing;
    EXPECT_EQ(held.Released(), "0released");
    EXPECT_EQ(folder_.Get("zered.INI"), "[TForm1]\r\nFormVersion=2\r\n") << sharing;
  }
}

// Only another holder's lock means another run. A named pipe stands for a file system that
// supports no byte-range locks: Wine answers LockFileEx on it with ERROR_INVALID_HANDLE, where
// Windows' pipe file system reports the request as unsupported.
TEST(WindowsRunLockTest, ALockTheSystemRefusesNamesTheFileAndTheSystemsReason) {
  const std::string path = "\\\\.\\pipe\\zered_lock_" + std::to_string(::GetCurrentProcessId());
  const HANDLE pipe =
      ::CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << ::GetLastError();
  try {
    const TFileLock lock(path);
    ADD_FAILURE() << "the lock was " << (lock.Locked() ? "taken" : "held by another run");
  } catch (const Exception& e) {
    const std::string start = "Cannot lock file \"" + ExpandFileName(path) + "\". ";
    EXPECT_EQ(e.Message().rfind(start, 0), 0u) << e.Message();
    EXPECT_GT(e.Message().size(), start.size()) << e.Message();
    EXPECT_NE(e.Message(), start + SystemErrorReason(ERROR_LOCK_VIOLATION));
  }
  ::CloseHandle(pipe);
}

}  // namespace
}  // namespace zered
