// The client library's candidate names and the failures that name them; needs no client library.
#include "sql/tz_mysql_native_library_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "platform/dynamic_library.h"
#include "platform/process.h"
#include "support/temp_folder.h"

namespace zered {
namespace {

TEST(TZMySQLNativeLibraryLoaderTest, CandidatesAreThePlatformsClientLibraries) {
#ifdef _WIN32
  const std::vector<std::string> names = {"libmariadb.dll", "libmysql51.dll", "libmysql50.dll",
                                          "libmysql.dll"};
#else
  const std::vector<std::string> names = {"libmariadb.so.3", "libmysqlclient.so.21",
                                          "libmysqlclient.so.18"};
#endif
  EXPECT_EQ(MySQL5LibraryLoader().Locations(), names);
}

TEST(TZMySQLNativeLibraryLoaderTest, MissingLibrariesAreNamedInOrder) {
  TZMySQLNativeLibraryLoader loader({"zered-absent-a.dll", "libzered-absent-b.so.1"});
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      loader.LoadNativeLibrary();
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                "None of the dynamic libraries can be found: zered-absent-a.dll, "
                "libzered-absent-b.so.1");
    }
    EXPECT_FALSE(loader.Loaded());
  }
}

// A candidate that lies in the program folder but does not load (a 32-bit build, a missing
// dependency) is what the user must mend: the failure names the first such file and the
// system's reason. A later candidate that loads is still taken.
TEST(TZMySQLNativeLibraryLoaderTest, RefusedLibraryInTheProgramFolderIsNamedWithTheReason) {
  const test::TempFolder program_folder;
  program_folder.Put("zered-refused-b", "not a library");
  program_folder.Put("zered-refused-c", "not a library either");
  OverrideExecutablePath(program_folder.File("zered"));
  TDynamicLibrary probe;
  EXPECT_FALSE(probe.Load("zered-refused-b"));
  const std::string reason = probe.RefusalReason();
  EXPECT_FALSE(reason.empty());

  TZMySQLNativeLibraryLoader loader({"zered-absent-a", "zered-refused-b", "zered-refused-c"});
  try {
    loader.LoadNativeLibrary();
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Cannot load library \"" + program_folder.File("zered-refused-b") + "\". " + reason);
  }
  EXPECT_FALSE(loader.Loaded());

#ifdef _WIN32
  const char* system_library = "msvcrt.dll";
#else
  const char* system_library = "libc.so.6";
#endif
  TZNativeLibraryLoader fallback({"zered-refused-b", system_library});
  EXPECT_NO_THROW(fallback.LoadNativeLibrary());
  EXPECT_TRUE(fallback.Loaded());
  OverrideExecutablePath("");
}

}  // namespace
}  // namespace zered
