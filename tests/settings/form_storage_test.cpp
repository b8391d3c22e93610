/*
 * Tests TFormStorage through a fake window and a fake folder field, checking how the field's
 * "Path" value is saved to and restored from the window settings file beside the executable, and
 * how connection and TLS settings are read from velbor05.ini in the folder above it. Each storage
 * is built the way the main window's layout builds it (SetStoredProps, then Loaded). The tests
 * then play the window's life: HandleShow restores, HandleCloseGranted saves, and HandleDestroy
 * tries again only after a failed save. The fixture points the executable path into a temporary
 * folder and clears it at teardown, so every file name follows it. Errors from saving reach the
 * fake window's ShowException, where they are collected rather than shown.
 */
#include "settings/form_storage.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/private_profile.h"
#include "platform/process.h"
#include "settings/connection_settings.h"
#include "settings/form_storage_owner.h"
#include "settings/stored_component.h"
#include "support/temp_folder.h"

namespace zered {
namespace {

// The window side as the main window provides it: a folder field with the property "Path".
class FakeFolderField : public IStoredComponent {
 public:
  // This name has to match the first part of a stored-props line; the storage reaches this field
  // only through FakeWindow::FindComponent, which accepts the same name in any case.
  std::string Name() const override { return "LMDBrowseEdit1"; }
  // Compares without regard to case but returns the declared spelling, so a line naming "PATH" is
  // still saved under the key LMDBrowseEdit1_Path; any other name, such as "Nothing", gives
  // nullopt and binds nothing.
  std::optional<std::string> FindProperty(std::string_view name) const override {
    for (const char* declared : {"Path", "Text"}) {
      // The length check is needed because strncasecmp compares only name.size() characters:
      // without it "Pat" would match "Path" on its three letters.
      if (name.size() == std::strlen(declared) &&
          ::strncasecmp(name.data(), declared, name.size()) == 0) {
        return declared;
      }
    }
    return std::nullopt;
  }
  // Only "Path" reads the field's value; "Text" always reads the constant "text".
  std::string GetPropertyText(const std::string& declared_name) const override {
    return declared_name == "Path" ? path : "text";
  }
  // With refuse_values set, every assignment throws, which lets a test show that a restore
  // swallows a refused value; a write to "Text" is dropped.
  void SetPropertyText(const std::string& declared_name, const std::string& value) override {
    if (refuse_values) throw std::runtime_error("cannot assign");
    if (declared_name == "Path") path = value;
  }

  std::string path;
  bool refuse_values = false;
};

// ClassName supplies the default section name, so the settings file's section is "[TForm1]" unless
// SetIniSection names another.
class FakeWindow : public IFormStorageOwner {
 public:
  std::string ClassName() const override { return "TForm1"; }
  IStoredComponent* FindComponent(std::string_view name) override {
    const std::string_view declared = "LMDBrowseEdit1";
    return name.size() == declared.size() &&
                   ::strncasecmp(name.data(), declared.data(), name.size()) == 0
               ? &field
               : nullptr;
  }
  // Messages are collected so a test can count reports, e.g. one at close and a second at
  // destruction when the folder never appears.
  void ShowException(const std::exception& error) override { errors.push_back(error.what()); }

  FakeFolderField field;
  std::vector<std::string> errors;
};

// The program lives in <folder>/bin/zered, so its window settings file is bin/zered.INI and
// the connection settings file velbor05.ini.
class FormStorageTest : public testing::Test {
 protected:
  // The program sits in bin/, so the temporary folder's root is the folder above, where
  // velbor05.ini is looked for.
  void SetUp() override {
    std::filesystem::create_directory(folder_.Path() + "bin");
    UseProgramFolder("bin/");
  }
  // Clears the override set in SetUp, so the next test starts from its own temporary folder.
  void TearDown() override { OverrideExecutablePath(""); }

  void UseProgramFolder(const std::string& relative) {
    // The settings file name comes from the executable with its extension replaced: .../bin/zered
    // gives .../bin/zered.INI.
    OverrideExecutablePath(folder_.Path() + relative + "zered");
  }

  // A storage built as the main window's layout builds it.
  std::unique_ptr<TFormStorage> MakeStorage(std::vector<std::string> lines = {
                                                "LMDBrowseEdit1.Path"}) {
    // Lines are bound by the time this returns: StoredPropsLinesBindIgnoringCaseAndBlanks checks
    // StoredProps() right after MakeStorage.
    auto storage = std::make_unique<TFormStorage>(window_);
    storage->SetStoredProps(std::move(lines));
    storage->Loaded();
    return storage;
  }

  // Shows a window, closes it with `path` in the field; returns what the next window restores.
  std::string SaveAndRestore(const std::string& path) {
    {
      // This storage lives only inside the block, so the one made below starts from nothing but
      // the file on disk.
      auto storage = MakeStorage();
      storage->HandleShow();
      window_.field.path = path;
      storage->HandleCloseGranted();
      storage->HandleDestroy();
    }
    // A value that differs from the saved one, so the returned path proves the restore and not a
    // leftover.
    window_.field.path = "layout value";
    MakeStorage()->HandleShow();
    return window_.field.path;
  }

  test::TempFolder folder_;
  FakeWindow window_;
};

TEST_F(FormStorageTest, FirstCloseCreatesTheWindowSettingsFile) {
  auto storage = MakeStorage();
  storage->HandleShow();
  window_.field.path = "/data/ostrun";
  storage->HandleCloseGranted();
  // A new file holds the section, FormVersion first and then each stored property, with CR LF line
  // ends.
  EXPECT_EQ(folder_.Get("bin/zered.INI"),
            "[TForm1]\r\nFormVersion=0\r\nLMDBrowseEdit1_Path=/data/ostrun\r\n");
  EXPECT_TRUE(window_.errors.empty());
}

TEST_F(FormStorageTest, FolderComesBackAsItIsKept) {
  struct Case {
    const char* field;
    const char* restored;
  };
  // Blanks and tabs around the value are lost on the way back, while quotes of either kind stay
  // part of it.
  for (const Case& c : {Case{"  /data/ostrun \t", "/data/ostrun"}, Case{"\"/q d/\"", "\"/q d/\""},
                        Case{"'/s/'", "'/s/'"}, Case{"", ""}}) {
    EXPECT_EQ(SaveAndRestore(c.field), c.restored) << c.field;
  }
  EXPECT_TRUE(window_.errors.empty());
}

TEST_F(FormStorageTest, FormVersionDecidesWhetherTheFolderIsRestored) {
  struct Case {
    const char* stored_version;
    int32_t version;
    bool restored;
  };
  // With version 0, every stored value here but "-1" restores, even "junk"; with version 5, "3"
  // does not and "5" does.
  for (const Case& c : {Case{"0", 0, true}, Case{"7", 0, true}, Case{"-1", 0, false},
                        Case{"3", 5, false}, Case{"5", 5, true}, Case{"junk", 0, true}}) {
    SCOPED_TRACE(c.stored_version);
    folder_.Put("bin/zered.INI", std::string("[TForm1]\r\nFormVersion=") + c.stored_version +
                                     "\r\nLMDBrowseEdit1_Path=/kept\r\n");
    window_.field.path = "/layout";
    auto storage = MakeStorage();
    storage->SetVersion(c.version);
    storage->HandleShow();
    EXPECT_EQ(window_.field.path, c.restored ? "/kept" : "/layout");
    // A skipped restore still counts as restored: the close writes the current state.
    storage->HandleCloseGranted();
    EXPECT_EQ(folder_.Get("bin/zered.INI"), "[TForm1]\r\nFormVersion=" + std::to_string(c.version) +
                                                "\r\nLMDBrowseEdit1_Path=" + window_.field.path +
                                                "\r\n");
  }
}

TEST_F(FormStorageTest, SaveLeavesHandWrittenLinesAlone) {
  const std::string before =
      "; written by hand\n[Other]\nx = 1\n\n[tform1]\nExtra = keep\n"
      "lmdbrowseedit1_path = /old\n# trailing note\n";
  folder_.Put("bin/zered.INI", before);
  auto storage = MakeStorage();
  storage->HandleShow();
  // Section and key are matched regardless of case: "[tform1]" and "lmdbrowseedit1_path" are
  // found.
  EXPECT_EQ(window_.field.path, "/old");
  window_.field.path = "/new";
  storage->HandleCloseGranted();
  const std::string after = folder_.Get("bin/zered.INI");
  const std::string file = folder_.File("bin/zered.INI");
  EXPECT_EQ(ReadProfileString(file, "Other", "x", "-"), "1");
  EXPECT_EQ(ReadProfileString(file, "TForm1", "Extra", "-"), "keep");
  EXPECT_EQ(ReadProfileString(file, "TForm1", "LMDBrowseEdit1_Path", "-"), "/new");
  EXPECT_EQ(ReadProfileString(file, "TForm1", "FormVersion", "-"), "0");
  for (const char* line : {"; written by hand", "# trailing note"}) {
    EXPECT_NE(after.find(line), std::string::npos) << line;
  }
  // Only the value changes and the new key follows the section's last entry. On Windows the
  // layout is the profile functions' own: Windows keeps the other lines, Wine writes the whole
  // file anew (CR LF, no blanks around "=", no empty lines).
#ifndef _WIN32
  EXPECT_EQ(after,
            "; written by hand\n[Other]\nx = 1\n\n[tform1]\nExtra = keep\n"
            "lmdbrowseedit1_path =/new\nFormVersion=0\r\n# trailing note\n");
#endif
}

TEST_F(FormStorageTest, StoredPropsLinesBindIgnoringCaseAndBlanks) {
  struct Case {
    const char* line;
    bool bound;  // to the folder field
    bool saved;  // under the key LMDBrowseEdit1_Path
  };
  // Blanks around the parts do not matter; a third part still binds but saves nothing; a missing
  // name, property or dot binds nothing.
  for (const Case& c :
       {Case{"LMDBrowseEdit1.Path", true, true}, Case{" lmdbrowseedit1 . PATH ", true, true},
        Case{"LMDBrowseEdit1.Path.Extra", true, false}, Case{"LMDBrowseEdit1.", false, false},
        Case{".Path", false, false}, Case{"LMDBrowseEdit1Path", false, false},
        Case{"Button3.Caption", false, false}}) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove(folder_.Path() + "bin/zered.INI");
    window_.field.path = "/x";
    auto storage = MakeStorage({c.line});
    EXPECT_EQ(storage->StoredProps().size(), c.bound ? 1u : 0u);
    storage->HandleShow();
    storage->HandleCloseGranted();
    EXPECT_EQ(folder_.Get("bin/zered.INI"),
              c.saved ? "[TForm1]\r\nFormVersion=0\r\nLMDBrowseEdit1_Path=/x\r\n"
                      : "[TForm1]\r\nFormVersion=0\r\n");
  }
}

TEST_F(FormStorageTest, DestroyedComponentIsForgotten) {
  auto storage = MakeStorage({"LMDBrowseEdit1.Path", "LMDBrowseEdit1.Text"});
  // Both lines are bound to the same field, so forgetting the component empties StoredProps
  // entirely.
  storage->ComponentDestroyed(&window_.field);
  EXPECT_TRUE(storage->StoredProps().empty());
  storage->HandleShow();
  storage->HandleCloseGranted();
  EXPECT_EQ(folder_.Get("bin/zered.INI"), "[TForm1]\r\nFormVersion=0\r\n");
}

TEST_F(FormStorageTest, ValueThePropertyRefusesIsIgnored) {
  folder_.Put("bin/zered.INI", "[TForm1]\r\nLMDBrowseEdit1_Path=/kept\r\n");
  window_.field.path = "/layout";
  window_.field.refuse_values = true;
  // "Nothing" is no property of the field, so only Path binds; the refused restore reports
  // nothing, and the save still updates the existing key in place and appends FormVersion.
  auto storage = MakeStorage({"LMDBrowseEdit1.Nothing", "LMDBrowseEdit1.Path"});
  storage->HandleShow();
  EXPECT_EQ(window_.field.path, "/layout");
  EXPECT_TRUE(window_.errors.empty());
  storage->HandleCloseGranted();
  EXPECT_EQ(folder_.Get("bin/zered.INI"),
            "[TForm1]\r\nLMDBrowseEdit1_Path=/layout\r\nFormVersion=0\r\n");
}

TEST_F(FormStorageTest, WindowThatWasNeverShownOrIsInactiveKeepsNothing) {
  folder_.Put("bin/zered.INI", "[TForm1]\r\nLMDBrowseEdit1_Path=/kept\r\n");
  window_.field.path = "/layout";
  {
    // Closed without a show, the window saves nothing; the inactive storage below neither restores
    // nor saves, so the file stays byte for byte.
    auto storage = MakeStorage();
    storage->HandleCloseGranted();
    storage->HandleDestroy();
  }
  {
    auto storage = MakeStorage();
    storage->SetActive(false);
    storage->HandleShow();
    EXPECT_EQ(window_.field.path, "/layout");
    storage->HandleCloseGranted();
    storage->HandleDestroy();
  }
  EXPECT_EQ(folder_.Get("bin/zered.INI"), "[TForm1]\r\nLMDBrowseEdit1_Path=/kept\r\n");
}

TEST_F(FormStorageTest, SavedCloseIsNotRepeatedAtDestruction) {
  auto storage = MakeStorage();
  storage->HandleShow();
  window_.field.path = "/at close";
  storage->HandleCloseGranted();
  window_.field.path = "/later";
  // A close that saved leaves nothing to do at destruction, so "/later" is never written.
  storage->HandleDestroy();
  // Read back from the file, this shows which value the save actually stored.
  EXPECT_EQ(storage->ReadSettingString("LMDBrowseEdit1_Path", ""), "/at close");
}

// The window settings file's folder does not exist at close; it may appear before destruction.
TEST_F(FormStorageTest, FailedSaveIsReportedAndTriedOnceMoreAtDestruction) {
  // Neither never/ nor late/ exists after SetUp, so the save at close fails in both passes.
  for (const bool folder_appears : {false, true}) {
    SCOPED_TRACE(folder_appears);
    const std::string bin = folder_appears ? "late/" : "never/";
    UseProgramFolder(bin);
    window_.errors.clear();
    const std::string message = "Unable to write to " + folder_.Path() + bin + "zered.INI";

    auto storage = MakeStorage();
    storage->HandleShow();
    window_.field.path = "/data";
    storage->HandleCloseGranted();
    EXPECT_EQ(window_.errors, std::vector<std::string>{message});

    if (folder_appears) std::filesystem::create_directory(folder_.Path() + bin);
    storage->HandleDestroy();
    // The retry at destruction reports again only when it fails too: one message if the folder
    // appeared, two if not.
    EXPECT_EQ(window_.errors.size(), folder_appears ? 1u : 2u);
    EXPECT_EQ(window_.errors.back(), message);
    EXPECT_EQ(folder_.Get(bin + "zered.INI"),
              folder_appears ? "[TForm1]\r\nFormVersion=0\r\nLMDBrowseEdit1_Path=/data\r\n"
                             : "<missing>");
  }
}

TEST_F(FormStorageTest, DefaultsFollowTheExecutableAndTheOwner) {
  TFormStorage storage(window_);
  EXPECT_EQ(storage.IniFileName(), folder_.Path() + "bin/zered.INI");
  EXPECT_EQ(storage.IniSection(), "TForm1");
  // No file name was set, so the default is derived from the executable path at each call:
  // tool.exe gives tool.INI.
  OverrideExecutablePath("/opt/tool/bin/tool.exe");
  EXPECT_EQ(storage.IniFileName(), "/opt/tool/bin/tool.INI");
  storage.SetIniFileName("/etc/x.ini");
  storage.SetIniSection("LogON");
  EXPECT_EQ(storage.IniFileName(), "/etc/x.ini");
  EXPECT_EQ(storage.IniSection(), "LogON");
}

TEST_F(FormStorageTest, ConnectionSettingsComeFromTheFolderAbove) {
  struct Case {
    const char* name;
    std::string content;  // of velbor05.ini; empty for no file
    ConnectionSettings expected;
  };
  for (const Case& c : {
           // Defaults are localhost, root, no password, 3306. Keys are matched in any case, quotes
           // around the password are stripped, "$CEB" and "0xCEB" are read as hexadecimal 3307,
           // and "3307x" or an empty port falls back to 3306.
           Case{"NoFile", "", {"localhost", "root", "", 3306}},
           Case{"Full",
                "[LogON]\r\nIP=db.local\r\nUser=velbor\r\nPassword=\"p w\"\r\nSQLport=3307\r\n",
                {"db.local", "velbor", "p w", 3307}},
           Case{"LowerCase",
                "[logon]\nip=h\nuser=u\npassword=p\nsqlport=$CEB\n",
                {"h", "u", "p", 3307}},
           Case{"EmptyIp", "[LogON]\r\nIP=\r\nSQLport=0xCEB\r\n", {"", "root", "", 3307}},
           Case{"BadPort", "[LogON]\r\nSQLport=3307x\r\n", {"localhost", "root", "", 3306}},
           Case{"EmptyPort", "[LogON]\r\nSQLport=\r\n", {"localhost", "root", "", 3306}},
           Case{"OtherSection", "[LogOff]\r\nIP=h\r\n", {"localhost", "root", "", 3306}},
       }) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.Path() + "velbor05.ini");
    if (!c.content.empty()) folder_.Put("velbor05.ini", c.content);
    auto storage = MakeStorage();
    storage->HandleShow();
    // Read after HandleShow, as a run reads them after the window has appeared.
    const ConnectionSettings settings = ReadConnectionSettings(*storage);
    EXPECT_EQ(settings.host_name, c.expected.host_name);
    EXPECT_EQ(settings.user, c.expected.user);
    EXPECT_EQ(settings.password, c.expected.password);
    EXPECT_EQ(settings.port, c.expected.port);
    // The close after a run still goes to the window settings file, never to velbor05.ini.
    storage->HandleCloseGranted();
    EXPECT_TRUE(window_.errors.empty());
    // The settings are only read: velbor05.ini stays missing or unchanged.
    EXPECT_EQ(folder_.Get("velbor05.ini"), c.content.empty() ? "<missing>" : c.content);
    EXPECT_NE(folder_.Get("bin/zered.INI"), "<missing>");
  }
}

// TLS is asked for by SSL or by naming a file; a relative file name counts from the folder of
// the settings file, not from the program folder or the current directory.
TEST_F(FormStorageTest, TlsSettingsNameTheirFilesFromTheSettingsFolder) {
  const std::string folder = folder_.Path();
  // ExpandFileName gives the normalized absolute form, so "certs/../certs/client.pem" is expected
  // as "certs/client.pem" under the folder.
  const std::string absolute = ExpandFileName(folder + "elsewhere/key.pem");
  struct Case {
    const char* name;
    std::string logon;  // lines of section LogON
    bool ssl;
    std::string ca, cert, key;
  };
  // SSL is on when SSL is truthy or when any file is named, as "CaWithoutSsl" shows with SSL=0; an
  // empty SSLCA counts as no file.
  for (const Case& c : {
           Case{"None", "IP=h\r\n", false, "", "", ""},
           Case{"SslOnly", "SSL=1\r\n", true, "", "", ""},
           Case{"SslNo", "SSL=no\r\nSSLCA=\r\n", false, "", "", ""},
           Case{"Files",
                "SSL=yes\r\nSSLCA=ca.pem\r\nSSLCert=certs/../certs/client.pem\r\nSSLKey=" +
                    absolute + "\r\n",
                true, ExpandFileName(folder + "ca.pem"),
                ExpandFileName(folder + "certs/client.pem"), absolute},
           Case{"CaWithoutSsl", "SSL=0\r\nsslca=ca.pem\r\n", true,
                ExpandFileName(folder + "ca.pem"), "", ""},
       }) {
    SCOPED_TRACE(c.name);
    folder_.Put("velbor05.ini", "[LogON]\r\n" + c.logon);
    auto storage = MakeStorage();
    const ConnectionSettings settings = ReadConnectionSettings(*storage);
    EXPECT_EQ(settings.ssl, c.ssl);
    EXPECT_EQ(settings.ssl_ca, c.ca);
    EXPECT_EQ(settings.ssl_cert, c.cert);
    EXPECT_EQ(settings.ssl_key, c.key);
  }
}

}  // namespace
}  // namespace zered
