/*
 * Tests for the process helpers: the executable path and program folder, the current directory,
 * local time, command-line splitting, and dynamic-library loading that looks in the program folder
 * first. OverrideExecutablePath sets state that every later call sees, so each test that sets it
 * ends by passing an empty string. The first test shows that this brings back the real path. The
 * loader tests use the override to make a temporary folder act as the program folder.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "support/foreign_library.h"
#include "support/temp_folder.h"

namespace zered {
namespace {

TEST(ProcessTest, ProgramFolderIsTheExecutablesFolderWithItsDelimiter) {
  const std::string path = ExecutablePath();
  ASSERT_TRUE(FileExists(path));
  ASSERT_TRUE(IsAbsolutePath(path));
  // The folder keeps its trailing delimiter: find_last_of gives the index of the last delimiter
  // and the +1 includes it, so "/opt/zered/bin/zered" gives "/opt/zered/bin/".
  EXPECT_EQ(ProgramFolder(), path.substr(0, path.find_last_of(PathDelimiter()) + 1));

#ifdef _WIN32
  // "D:zered.exe" has no backslash, yet its folder is expected to be "D:", so the drive's colon
  // must end the folder there.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Apps\\zered\\zered.exe", "C:\\Apps\\zered\\"},
      {"\\\\server\\apps\\zered.exe", "\\\\server\\apps\\"},
      {"D:zered.exe", "D:"},
  };
#else
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/zered/bin/zered", "/opt/zered/bin/"},
      {"/zered", "/"},
  };
#endif
  for (const auto& [executable, folder] : cases) {
    OverrideExecutablePath(executable);
    EXPECT_EQ(ExecutablePath(), executable);
    EXPECT_EQ(ProgramFolder(), folder);
  }
  // An empty override returns to the real executable, which the next line checks.
  OverrideExecutablePath("");
  EXPECT_EQ(ExecutablePath(), path);
}

TEST(ProcessTest, CurrentDirectoryFollowsSetCurrentDir) {
  const test::TempFolder folder;
  const std::string saved = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(folder.Path()));
  const std::string current = GetCurrentDir();
  // GetCurrentDir gives the folder without the trailing delimiter that TempFolder::Path carries,
  // hence the size() - 1 cut.
  EXPECT_EQ(current, folder.Path().substr(0, folder.Path().size() - 1));
  // A failed change, whether to a missing folder or to an empty path, must leave the current
  // directory where it was, as checked below.
  EXPECT_FALSE(SetCurrentDir(folder.File("no/such/folder")));
  EXPECT_FALSE(SetCurrentDir(""));
  EXPECT_EQ(GetCurrentDir(), current);
  // Restores the starting directory so later tests do not run inside a folder that is about to be
  // removed.
  ASSERT_TRUE(SetCurrentDir(saved));
}

TEST(ProcessTest, NowIsTheLocalCalendarTime) {
  const std::time_t before = std::time(nullptr);
  const TDateTime now = Now();
  const std::tm local = *std::localtime(&before);
  // The same local day, unless midnight passed in between.
  const DateParts date = DecodeDate(now);
  const TimeParts time = DecodeTime(now);
  // If midnight passes between the time() sample and Now(), Now reads 00:00 while the sample says
  // hour 23, so the test skips rather than compare different days.
  if (time.hour == 0 && time.minute == 0 && local.tm_hour == 23) return;
  EXPECT_EQ(date.year, local.tm_year + 1900);
  EXPECT_EQ(date.month, local.tm_mon + 1);
  EXPECT_EQ(date.day, local.tm_mday);
  EXPECT_EQ(time.hour, local.tm_hour);
}

// GoogleTest keeps the arguments as the C runtime split them from the same command line.
TEST(CommandLineTest, ArgumentsFollowTheProgramName) {
  const std::vector<std::string> argv = testing::internal::GetArgvs();
  ASSERT_FALSE(argv.empty());
  // The program name, argv[0], is left out of CommandLineArguments.
  EXPECT_EQ(CommandLineArguments(), std::vector<std::string>(argv.begin() + 1, argv.end()));
}

TEST(CommandLineTest, SplitsByTheWindowsRules) {
  using Arguments = std::vector<std::string>;
  const std::pair<std::string, Arguments> cases[] = {
      {"zered.exe", {"zered.exe"}},
      {"zered.exe /A", {"zered.exe", "/A"}},
      {"zered.exe \t /a  /b  ", {"zered.exe", "/a", "/b"}},
      {"\"C:\\Program Files\\zered.exe\" /A", {"C:\\Program Files\\zered.exe", "/A"}},
      {"C:\\a\\\"b c\"\\zered.exe x", {"C:\\a\\b c\\zered.exe", "x"}},
      {"zered.exe \"\" x", {"zered.exe", "", "x"}},
      {"zered.exe \"D:\\Data\\Ostrun 2017\\\\\"", {"zered.exe", "D:\\Data\\Ostrun 2017\\"}},
      {"zered.exe D:\\Data\\", {"zered.exe", "D:\\Data\\"}},
      // The examples of the documented rules.
      {"p \"a b c\" d e", {"p", "a b c", "d", "e"}},
      {"p \"ab\\\"c\" \"\\\\\" d", {"p", "ab\"c", "\\", "d"}},
      {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
      {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
      {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
      {"p a\"b\"\" c d", {"p", "ab\" c d"}},
      {"", {""}},
  };
  // Streaming the line makes each failure name its input, for example the empty line, which still
  // gives one empty program name.
  for (const auto& [line, arguments] : cases) EXPECT_EQ(SplitCommandLine(line), arguments) << line;
}

#ifdef _WIN32
constexpr const char* kSystemLibrary = "msvcrt.dll";
#else
constexpr const char* kSystemLibrary = "libc.so.6";
#endif

TEST(DynamicLibraryTest, LoadsLooksUpAndUnloads) {
  TDynamicLibrary library;
  EXPECT_FALSE(library.Load("libzered-does-not-exist.so"));
  EXPECT_FALSE(library.IsLoaded());
  // Symbol on a library that failed to load gives nullptr rather than failing.
  EXPECT_EQ(library.Symbol("strlen"), nullptr);
  ASSERT_TRUE(library.Load(kSystemLibrary));
  using StrLen = size_t (*)(const char*);
  const auto str_len = reinterpret_cast<StrLen>(library.Symbol("strlen"));
  ASSERT_NE(str_len, nullptr);
  EXPECT_EQ(str_len("zered"), 5u);
  EXPECT_EQ(library.Symbol("zered_no_such_function"), nullptr);
  library.Unload();
  EXPECT_FALSE(library.IsLoaded());
}

// The test module is built beside the tests, in a folder of its own that the system does not
// search.
TEST(DynamicLibraryTest, LooksInTheProgramFolderFirst) {
  const test::TempFolder program_folder;
  const std::filesystem::path module(ZERED_TEST_MODULE);
  const std::string name = module.filename().string();
  TDynamicLibrary library;
  // The bare name is not found before the copy, so a later success can only come from the program
  // folder.
  ASSERT_FALSE(library.Load(name));
  std::filesystem::copy_file(module, program_folder.File(name));
  OverrideExecutablePath(program_folder.File("zered"));
  const bool loaded = library.Load(name);
  // The override is undone before the assertion, because a failed ASSERT returns at once and would
  // otherwise leave the override for later tests.
  OverrideExecutablePath("");
  ASSERT_TRUE(loaded);
  using Answer = int (*)();
  const auto answer = reinterpret_cast<Answer>(library.Symbol("ZeredTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  library.Unload();
}

// A file in the program folder that the system will not load is named with the system's reason,
// where a missing one leaves nothing to name. The search still goes on where the system looks.
TEST(DynamicLibraryTest, NamesAFileInTheProgramFolderThatTheSystemRefuses) {
  const test::TempFolder program_folder;
  const std::filesystem::path dependent(ZERED_TEST_DEPENDENT_MODULE);
  const std::string dependent_name = dependent.filename().string();
  struct Case {
    std::string name;
    std::string bytes;  // empty: a copy of the library that misses its dependency
    std::string reason;
  };
#ifdef _WIN32
  // The system's text names the file as "%1".
  const auto bad_format = [](const std::string& name) {
    std::string reason = SystemErrorReason(193);  // ERROR_BAD_EXE_FORMAT
    const size_t at = reason.find("%1");
    if (at != std::string::npos) reason.replace(at, 2, name);
    return reason;
  };
  const Case cases[] = {
      {"garbage.dll", std::string(512, 'x'), bad_format("garbage.dll")},
      {"x86.dll", test::Pe32Library(), bad_format("x86.dll")},
      {dependent_name, "", SystemErrorReason(126)},  // ERROR_MOD_NOT_FOUND
  };
#else
  const Case cases[] = {
      {"libgarbage.so", std::string(512, 'x'), "invalid ELF header"},
      {"libx86.so", test::Elf32Library(), "wrong ELF class: ELFCLASS32"},
      {dependent_name, "",
       "zered_test_dependency.so: cannot open shared object file: No such file or directory"},
  };
#endif
  OverrideExecutablePath(program_folder.File("zered"));
  TDynamicLibrary library;
  for (const Case& c : cases) {
    // An empty bytes field means a copy of the real dependent library, which the system refuses
    // because its dependency is out of reach.
    if (c.bytes.empty()) {
      std::filesystem::copy_file(dependent, program_folder.File(c.name));
    } else {
      program_folder.Put(c.name, c.bytes);
    }
    EXPECT_FALSE(library.Load(c.name)) << c.name;
    // RefusedPath is the program-folder file that the system refused, whatever the reason.
    EXPECT_EQ(library.RefusedPath(), program_folder.File(c.name));
    EXPECT_EQ(library.RefusalReason(), c.reason) << c.name;
  }
  // A name found nowhere clears the refusal left over from the previous case.
  EXPECT_FALSE(library.Load("zered-absent-library"));
  EXPECT_EQ(library.RefusedPath(), "");
  EXPECT_EQ(library.RefusalReason(), "");
  // A file with the system library's name that cannot be loaded sits in the program folder; the
  // load still succeeds from where the system looks, and that success leaves no refusal behind.
  program_folder.Put(kSystemLibrary, "not a library");
  EXPECT_TRUE(library.Load(kSystemLibrary));
  EXPECT_EQ(library.RefusedPath(), "");
  EXPECT_EQ(library.RefusalReason(), "");
  OverrideExecutablePath("");
}

}  // namespace
}  // namespace zered
