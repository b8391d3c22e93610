/*
 * Fills the loader's two address tables from the loaded client library and keeps one loader for
 * each library family, each with its own list of file names. Required entry point names come from
 * an X-macro list; optional ones come from a fixed list whose order must match the extension
 * indexes. Freeing runs the library's server shutdown first, then clears both tables before
 * unloading, so no stale address remains in the loader.
 */
#include "sql/tz_mysql_native_library_loader.h"

namespace zered {

namespace {

// Each ZERED_MYSQL_ENTRY line of the list becomes its name as a string, so index i here is entry
// point i.
constexpr const char* kEntryPointNames[] = {
#define ZERED_MYSQL_ENTRY(name) #name,
#include "sql/tz_mysql_entry_points.inc"
#undef ZERED_MYSQL_ENTRY
};
static_assert(std::size(kEntryPointNames) == kMySQLEntryPointCount);

// Only the count is checked; the order must match TZMySQLExtension by hand.
constexpr const char* kExtensionNames[] = {
    "mysql_set_local_infile_handler",
    "mysql_real_query_start",
    "mysql_real_query_cont",
    "mysql_get_socket",
    "mysql_get_timeout_value_ms",
    "mysql_real_connect_start",
    "mysql_real_connect_cont",
    "mysql_get_ssl_cipher",
    "mariadb_get_infov",
};
static_assert(std::size(kExtensionNames) == kMySQLExtensionCount);

#ifdef _WIN32
// MariaDB Connector/C, which the program ships beside itself, before the MySQL client DLLs
// an office may already have.
const std::vector<std::string> kMySQL5Names = {"libmariadb.dll", "libmysql51.dll", "libmysql50.dll",
                                               "libmysql.dll"};
const std::vector<std::string> kMySQL5EmbeddedNames = {"libmysqld51.dll", "libmysqld50.dll",
                                                       "libmysqld.dll"};
const std::vector<std::string> kMySQL41Names = {"libmysql41.dll", "libmysql.dll"};
const std::vector<std::string> kMySQL41EmbeddedNames = {"libmysqld41.dll", "libmysqld.dll"};
#else
const std::vector<std::string> kMySQL5Names = {"libmariadb.so.3", "libmysqlclient.so.21",
                                               "libmysqlclient.so.18"};
const std::vector<std::string> kMySQL5EmbeddedNames = {"libmariadbd.so.19", "libmysqld.so.21",
                                                       "libmysqld.so.18"};
const std::vector<std::string> kMySQL41Names = {"libmysqlclient.so.15", "libmariadb.so.3"};
const std::vector<std::string> kMySQL41EmbeddedNames = {"libmysqld.so.15", "libmariadbd.so.19"};
#endif

}  // namespace

// An out-of-range index gives nullptr rather than the empty string that the option-name functions
// return.
const char* TZMySQLNativeLibraryLoader::EntryPointName(int index) {
  return (index >= 0 && index < kMySQLEntryPointCount) ? kEntryPointNames[index] : nullptr;
}

TZMySQLNativeLibraryLoader::~TZMySQLNativeLibraryLoader() { FreeNativeLibrary(); }

void TZMySQLNativeLibraryLoader::LoadApi() {
  for (int i = 0; i < kMySQLEntryPointCount; ++i) {
    entry_points_[i] = GetAddress(kEntryPointNames[i]);
  }
  for (int i = 0; i < kMySQLExtensionCount; ++i) extensions_[i] = GetAddress(kExtensionNames[i]);
}

// A loader that never loaded returns at once. mysql_server_end, if exported, is called while the
// library is still mapped.
void TZMySQLNativeLibraryLoader::FreeNativeLibrary() {
  if (!Loaded()) return;
  if (void* server_end = entry_points_[ep_mysql_server_end]) {
    reinterpret_cast<void (*)()>(server_end)();
  }
  entry_points_ = {};
  extensions_ = {};
  TZNativeLibraryLoader::FreeNativeLibrary();
}

TZMySQLNativeLibraryLoader& MySQL5LibraryLoader() {
  // Function-local statics: each is made on first call, shared by every caller of the family and
  // freed by its destructor at exit.
  static TZMySQLNativeLibraryLoader loader(kMySQL5Names);
  return loader;
}

TZMySQLNativeLibraryLoader& MySQL5EmbeddedLibraryLoader() {
  static TZMySQLNativeLibraryLoader loader(kMySQL5EmbeddedNames);
  return loader;
}

TZMySQLNativeLibraryLoader& MySQL41LibraryLoader() {
  static TZMySQLNativeLibraryLoader loader(kMySQL41Names);
  return loader;
}

TZMySQLNativeLibraryLoader& MySQL41EmbeddedLibraryLoader() {
  static TZMySQLNativeLibraryLoader loader(kMySQL41EmbeddedNames);
  return loader;
}

}  // namespace zered
