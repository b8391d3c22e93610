// What the built zered.exe declares to Windows, read back from the file with Windows' own
// functions: its version, its application manifest, its icon, and that it imports nothing
// that Windows 7 lacks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// Last: its macros would rename the program's own functions in the headers above.
#include <windows.h>

namespace zered {
namespace {

// Checks the built executable named by ZERED_PROGRAM in two ways. ProgramResourcesTest loads it as
// a data image and reads its version, manifest and icon resources through the Windows resource
// functions. ProgramFileTest reads the file's bytes and walks the PE headers, the section table
// and the import directory by hand. Its accessors throw std::out_of_range instead of reading past
// the loaded bytes.
const char kProgram[] = ZERED_PROGRAM;

// The program's file loaded for its resources only; nothing of it runs.
class ProgramResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two flags map the image with its sections laid out so the resource functions work on it;
    // on failure the GetLastError code goes into the message.
    module_ = LoadLibraryExA(kProgram, nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << kProgram << ": " << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  std::string Resource(LPCSTR type, LPCSTR name) const {
    // FindResourceA takes the name before the type, the reverse of this method's parameters.
    HRSRC found = FindResourceA(module_, name, type);
    // A missing resource gives an empty string, which the tests read as absence.
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    // The length comes from SizeofResource because resource data need not end in a NUL.
    return bytes != nullptr ? std::string(bytes, SizeofResource(module_, found)) : std::string();
  }

  HMODULE module_ = nullptr;
};

std::string VersionString(const std::vector<char>& info, const std::string& name) {
  char* value = nullptr;
  UINT length = 0;
  // The string block key is the language followed by the code page, both as four hex digits.
  const std::string path = "\\StringFileInfo\\040504B0\\" + name;
  if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) {
    return "(missing)";
  }
  // The length VerQueryValueA gives counts the terminating NUL, so one character is dropped; a
  // length of 0 gives an empty string.
  return std::string(value, length > 0 ? length - 1 : 0);
}

TEST_F(ProgramResourcesTest, VersionIsTheProjectsAndNamesTheProgram) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(kProgram, &ignored);
  ASSERT_GT(size, 0U) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(kProgram, 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  // MAKELONG(low, high) puts the major number in the upper word: version 1.2.3 gives 0x00010002
  // for the MS half and 0x00030000 for the LS half, with the fourth part 0.
  const DWORD high = MAKELONG(ZERED_VERSION_MINOR, ZERED_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, ZERED_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  EXPECT_EQ(VersionString(info, "FileVersion"), ZERED_VERSION);
  EXPECT_EQ(VersionString(info, "ProductVersion"), ZERED_VERSION);
  EXPECT_EQ(VersionString(info, "FileDescription"), "Zered - Ostrun");
  EXPECT_EQ(VersionString(info, "ProductName"), "Zered");
  EXPECT_EQ(VersionString(info, "OriginalFilename"), "zered.exe");
  // rfind starting at 0 can match only at the start, so this checks for the prefix.
  EXPECT_EQ(VersionString(info, "LegalCopyright").rfind("Copyright (C) ", 0), 0U);
}

// The manifest's text, and Windows accepts it: an activation context is made from it.
TEST_F(ProgramResourcesTest, ManifestAsksForStylesDpiAwarenessAndNoElevation) {
  // An executable's manifest is resource 1, which CreateActCtxA below loads again.
  const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEA(1));
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  const auto has = [&manifest](const std::string& pattern) {
    return std::regex_search(manifest, std::regex(pattern));
  };
  EXPECT_TRUE(has(R"(<requestedExecutionLevel\s+level="asInvoker")"));
  EXPECT_TRUE(has(R"(name="Microsoft.Windows.Common-Controls"\s+version="6\.0\.0\.0")"));
  // The patterns allow any whitespace between attributes, and only the element text is fixed.
  EXPECT_TRUE(has(R"(<dpiAware\s[^>]*>true/pm</dpiAware>)"));
  EXPECT_TRUE(has(R"(<dpiAwareness\s[^>]*>PerMonitorV2, PerMonitor</dpiAwareness>)"));
  // The assembly version is the project's version with a fourth part of 0 appended.
  EXPECT_TRUE(has("<assemblyIdentity type=\"win32\" name=\"Zered.Ostrun\" version=\"" +
                  std::string(ZERED_VERSION) + "\\.0\""));
  const char* systems[] = {
      "35138b9a-5d96-4fbd-8e2d-a2440225f93a",  // Windows 7
      "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",  // Windows 8
      "1f676c76-80e1-4239-95bb-83d0f6d0da78",  // Windows 8.1
      "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a",  // Windows 10 and 11
  };
  for (const char* id : systems) {
    // The braces round each ID are escaped so the regex takes them literally.
    EXPECT_TRUE(has("<supportedOS Id=\"\\{" + std::string(id) + "\\}\"/>")) << id;
  }

  ACTCTXA context{};
  context.cbSize = sizeof context;
  // With only this flag, lpSource names the file and lpResourceName picks manifest 1 in it, so
  // Windows parses and checks that manifest.
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = kProgram;
  context.lpResourceName = MAKEINTRESOURCEA(1);
  HANDLE activation = CreateActCtxA(&context);
  EXPECT_NE(activation, INVALID_HANDLE_VALUE) << "Windows refuses the manifest: " << GetLastError();
  if (activation != INVALID_HANDLE_VALUE) ReleaseActCtx(activation);
}

#pragma pack(push, 2)
// One entry of an RT_GROUP_ICON resource; packing to 2 makes it 14 bytes, with id right after
// bytes and no padding, as the entries lie in the resource.
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// The first icon group, which Explorer and the window show: every size a Windows screen asks
// for from 100 to 200 %, each image one that Windows can make an icon of at its size.
TEST_F(ProgramResourcesTest, IconGroupHoldsEverySizeInFullColour) {
  const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(1));
  ASSERT_GE(group.size(), 6U) << "no icon group 1";
  WORD count = 0;
  // The group starts with a 6-byte header of three WORDs, the count being the last at offset 4.
  std::memcpy(&count, group.data() + 4, sizeof count);
  // The resource must be exactly the header plus `count` entries, so no entry read below runs past
  // its end.
  ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry{};
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    // A width of 0 stands for 256 in an icon directory entry.
    const int size = entry.width == 0 ? 256 : entry.width;
    sizes.insert(size);
    EXPECT_EQ(entry.height, entry.width);
    EXPECT_EQ(entry.bit_count, 32) << size;
    const std::string image = Resource(RT_ICON, MAKEINTRESOURCEA(entry.id));
    ASSERT_EQ(image.size(), entry.bytes) << size;
    // TRUE asks for an icon rather than a cursor, and 0x00030000 is the format version this
    // function expects for icon resources.
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
                                          static_cast<DWORD>(image.size()), TRUE, 0x00030000, size,
                                          size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO parts{};
    ASSERT_TRUE(GetIconInfo(icon, &parts));
    BITMAP colour{};
    GetObjectA(parts.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
    // GetIconInfo hands back bitmaps that the caller has to delete.
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(icon);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
}

// The program's file as the loader reads it: its PE headers and what an RVA points at.
class ProgramFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing or unreadable file leaves file_ empty, and the first At then throws.
    std::ifstream in(kProgram, std::ios::binary);
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    IMAGE_DOS_HEADER dos{};
    std::memcpy(&dos, At(0, sizeof dos), sizeof dos);
    // e_lfanew is the file offset of the NT headers.
    std::memcpy(&nt_, At(static_cast<size_t>(dos.e_lfanew), sizeof nt_), sizeof nt_);
    ASSERT_EQ(nt_.Signature, IMAGE_NT_SIGNATURE);
    ASSERT_EQ(nt_.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    // The section table follows the optional header, whose length is taken from the file header
    // rather than from sizeof.
    sections_ = static_cast<size_t>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                nt_.FileHeader.SizeOfOptionalHeader;
  }

  const char* At(size_t offset, size_t size) const {
    // Comparing `size` with what remains after `offset` keeps offset + size from overflowing.
    if (offset > file_.size() || size > file_.size() - offset) throw std::out_of_range("PE");
    return file_.data() + offset;
  }
  size_t OffsetOf(DWORD rva) const {
    for (WORD i = 0; i < nt_.FileHeader.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER section{};
      std::memcpy(&section, At(sections_ + i * sizeof section, sizeof section), sizeof section);
      // Only RVAs inside a section's raw bytes map to the file; any other, such as one in a
      // zero-filled tail, throws.
      if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
        // For example, RVA 0x2010 in a section at 0x2000 whose raw data starts at 0x600 gives file
        // offset 0x610.
        return rva - section.VirtualAddress + section.PointerToRawData;
      }
    }
    throw std::out_of_range("RVA");
  }
  std::string Text(DWORD rva) const {
    const size_t offset = OffsetOf(rva);
    const char* text = At(offset, 1);
    // strnlen stops at the end of the file when no NUL follows the text.
    return std::string(text, strnlen(text, file_.size() - offset));
  }
  template <typename T>
  T Read(size_t offset) const {
    T value{};
    std::memcpy(&value, At(offset, sizeof value), sizeof value);
    return value;
  }

  std::string file_;
  IMAGE_NT_HEADERS64 nt_{};
  size_t sections_ = 0;
};

// Aware of terminal servers, with address space randomisation (high entropy) and no execution
// of data.
TEST_F(ProgramFileTest, LinkedForTerminalServersWithAslrAndNx) {
  const WORD wanted = IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE |
                      IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA |
                      IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE | IMAGE_DLLCHARACTERISTICS_NX_COMPAT;
  // The mask tests that all four flags are set and lets any others be there too.
  EXPECT_EQ(nt_.OptionalHeader.DllCharacteristics & wanted, wanted);
  EXPECT_EQ(nt_.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// The functions that came with Windows 8.1 and 10 are looked up at run time; importing one
// would keep the program from starting on Windows 7 at all.
TEST_F(ProgramFileTest, ImportsNothingThatWindows7Lacks) {
  const std::set<std::string> newer = {"GetDpiForWindow",
                                       "GetDpiForSystem",
                                       "GetSystemMetricsForDpi",
                                       "AdjustWindowRectExForDpi",
                                       "SystemParametersInfoForDpi",
                                       "EnableNonClientDpiScaling",
                                       "SetThreadDpiAwarenessContext",
                                       "SetProcessDpiAwarenessContext",
                                       "GetThreadDpiAwarenessContext",
                                       "GetWindowDpiAwarenessContext",
                                       "GetAwarenessFromDpiAwarenessContext",
                                       "OpenThemeDataForDpi",
                                       "GetDpiForMonitor",
                                       "SetProcessDpiAwareness"};
  std::vector<std::string> found;
  const DWORD imports =
      nt_.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  ASSERT_NE(imports, 0U);
  // The descriptor array is walked until the first entry whose Name is 0.
  for (size_t d = OffsetOf(imports);; d += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto library = Read<IMAGE_IMPORT_DESCRIPTOR>(d);
    if (library.Name == 0) break;
    const std::string library_name = Text(library.Name);
    // Shcore.dll, whose DPI functions came with Windows 8.1, is not there before it.
    EXPECT_NE(lstrcmpiA(library_name.c_str(), "shcore.dll"), 0);
    const DWORD thunks =
        library.OriginalFirstThunk != 0 ? library.OriginalFirstThunk : library.FirstThunk;
    for (size_t t = OffsetOf(thunks);; t += sizeof(ULONGLONG)) {
      const auto thunk = Read<ULONGLONG>(t);
      if (thunk == 0) break;
      // Imports by ordinal carry no name to check and are skipped.
      if ((thunk & IMAGE_ORDINAL_FLAG64) != 0) continue;
      // A name thunk is the RVA of an IMAGE_IMPORT_BY_NAME, whose 2-byte hint comes before the
      // name.
      const std::string name = Text(static_cast<DWORD>(thunk) + sizeof(WORD));
      if (newer.count(name) != 0) found.push_back(library_name + "!" + name);
    }
  }
  std::string listed;
  for (const std::string& name : found) listed += " " + name;
  // Every offending import is listed in one failure message.
  EXPECT_TRUE(found.empty()) << "imported:" << listed;
}

}  // namespace
}  // namespace zered
