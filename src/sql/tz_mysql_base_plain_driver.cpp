/*
 * Implements the MySQL plain driver by calling the client library through function addresses that
 * Initialize copies from a shared native-library loader. Required functions go through Entry,
 * which throws EZSQLException naming the function when its address is missing. Optional functions
 * go through Extension, which may return null, so each caller either checks the result or relies
 * on an Offers query that answered true first. Handles cross the interface as opaque
 * PZMySQLConnect and PZMySQLResult values and are cast back to the library's types at each call.
 * The address tables start zeroed, so Initialize must run before any other call.
 */
#include "sql/tz_mysql_base_plain_driver.h"

#include <mariadb/mysql.h>

#include <string_view>

#include "base/exceptions.h"
#include "base/format.h"

namespace zered {

namespace {

// The system's option numbering mapped to the client library's; the first nine agree, the
// map keeps a differing library correct.
constexpr ::mysql_option kOptionMap[] = {
    ::MYSQL_OPT_CONNECT_TIMEOUT,
    ::MYSQL_OPT_COMPRESS,
    ::MYSQL_OPT_NAMED_PIPE,
    ::MYSQL_INIT_COMMAND,
    ::MYSQL_READ_DEFAULT_FILE,
    ::MYSQL_READ_DEFAULT_GROUP,
    ::MYSQL_SET_CHARSET_DIR,
    ::MYSQL_SET_CHARSET_NAME,
    ::MYSQL_OPT_LOCAL_INFILE,
    ::MYSQL_OPT_NET_BUFFER_LENGTH,
    ::MYSQL_OPT_SSL_VERIFY_SERVER_CERT,
};
// Ties the map's length to the system's last option, so SetOptions can reject any index past the
// server-certificate option by size alone, without calling the library.
static_assert(std::size(kOptionMap) == MYSQL_OPT_SSL_VERIFY_SERVER_CERT + 1);

// Holds names for the first eight options only, in enum order; the connection reads an info value
// under each name, so option 0 is looked up under the key MYSQL_OPT_CONNECT_TIMEOUT.
constexpr const char* kOptionNames[] = {
    "MYSQL_OPT_CONNECT_TIMEOUT", "MYSQL_OPT_COMPRESS",      "MYSQL_OPT_NAMED_PIPE",
    "MYSQL_INIT_COMMAND",        "MYSQL_READ_DEFAULT_FILE", "MYSQL_READ_DEFAULT_GROUP",
    "MYSQL_SET_CHARSET_DIR",     "MYSQL_SET_CHARSET_NAME",
};
static_assert(std::size(kOptionNames) == kMySQLOptionNameCount);

// Indexed by bit position: entry n names the flag 1 << n, so CLIENT_FOUND_ROWS at index 1 stands
// for the value 2. Placeholder names fill bits 18 to 30 so that the table covers all 32 bits.
constexpr const char* kClientOptionNames[] = {
    "CLIENT_LONG_PASSWORD",
    "CLIENT_FOUND_ROWS",
    "CLIENT_LONG_FLAG",
    "CLIENT_CONNECT_WITH_DB",
    "CLIENT_NO_SCHEMA",
    "CLIENT_COMPRESS",
    "CLIENT_ODBC",
    "CLIENT_LOCAL_FILES",
    "CLIENT_IGNORE_SPACE",
    "CLIENT_CHANGE_USER",
    "CLIENT_INTERACTIVE",
    "CLIENT_SSL",
    "CLIENT_IGNORE_SIGPIPE",
    "CLIENT_TRANSACTIONS",
    "CLIENT_RESERVED",
    "CLIENT_SECURE_CONNECTION",
    "CLIENT_MULTI_STATEMENTS",
    "CLIENT_MULTI_RESULTS",
    "CLIENT_OPT_18",
    "CLIENT_OPT_19",
    "CLIENT_OPT_20",
    "CLIENT_OPT_21",
    "CLIENT_OPT_22",
    "CLIENT_OPT_23",
    "CLIENT_OPT_24",
    "CLIENT_OPT_25",
    "CLIENT_OPT_26",
    "CLIENT_OPT_27",
    "CLIENT_OPT_28",
    "CLIENT_OPT_29",
    "CLIENT_OPT_30",
    "CLIENT_REMEMBER_OPTIONS",
};
static_assert(std::size(kClientOptionNames) == kMySQLClientOptionCount);
// These checks let the system's flag and wait constants pass to the library unchanged; a library
// header with other values stops the build instead of sending wrong bits.
static_assert(kClientConnectWithDb == CLIENT_CONNECT_WITH_DB);
static_assert(kClientLocalFiles == CLIENT_LOCAL_FILES);
static_assert(kMySQLWaitRead == MYSQL_WAIT_READ && kMySQLWaitWrite == MYSQL_WAIT_WRITE &&
              kMySQLWaitExcept == MYSQL_WAIT_EXCEPT && kMySQLWaitTimeout == MYSQL_WAIT_TIMEOUT);

// Turns the opaque handles back into the library's pointer types with no check, so a null handle
// reaches the library as null.
MYSQL* AsMySQL(PZMySQLConnect handle) { return static_cast<MYSQL*>(handle); }
MYSQL_RES* AsResult(PZMySQLResult result) { return static_cast<MYSQL_RES*>(result); }

using LocalInfileHandlerFn = void (*)(MYSQL*, int (*)(void**, const char*, void*),
                                      int (*)(void*, char*, unsigned int), void (*)(void*),
                                      int (*)(void*, char*, unsigned int), void*);

}  // namespace

// Returns the info key for an option, or an empty string for any option past the eight named ones,
// such as the net buffer, local-file and certificate options.
const char* MySQLOptionName(TZMySQLOption option) {
  int index = static_cast<int>(option);
  return (index >= 0 && index < kMySQLOptionNameCount) ? kOptionNames[index] : "";
}

// Maps a bit position from 0 to 31 to its flag name; any other position gives an empty string.
const char* MySQLClientOptionName(int bit) {
  return (bit >= 0 && bit < kMySQLClientOptionCount) ? kClientOptionNames[bit] : "";
}

TZMySQLBasePlainDriver::TZMySQLBasePlainDriver(std::string protocol, std::string description,
                                               TZMySQLNativeLibraryLoader& loader)
    : protocol_(std::move(protocol)), description_(std::move(description)), loader_(loader) {}

// Loading comes first because it is what fills the loader's tables; the driver then works from its
// own copies and does not ask the loader again.
void TZMySQLBasePlainDriver::Initialize() {
  loader_.LoadNativeLibrary();
  entry_points_ = loader_.EntryPoints();
  extensions_ = loader_.Extensions();
}

// Looks up a required function. A null address, whether because Initialize has not run or because
// the library lacks the symbol, throws EZSQLException with code -1 and the function's name.
template <typename F>
F TZMySQLBasePlainDriver::Entry(TZMySQLEntryPoint entry) const {
  void* address = entry_points_[entry];
  if (address == nullptr) {
    throw EZSQLException(Format("The client library does not offer %s",
                                TZMySQLNativeLibraryLoader::EntryPointName(entry)),
                         -1);
  }
  return reinterpret_cast<F>(address);
}

// Unlike Entry, returns a null pointer for a missing optional function, so every caller must check
// it or be guarded by an Offers query.
template <typename F>
F TZMySQLBasePlainDriver::Extension(TZMySQLExtension extension) const {
  return reinterpret_cast<F>(extensions_[extension]);
}

// When the library exports mysql_server_init, it is run with an argument count of 1 before each
// handle is made. mysql_init with nullptr has the library allocate a fresh handle, and a null
// result reaches the caller unchanged.
PZMySQLConnect TZMySQLBasePlainDriver::Init() {
  if (entry_points_[ep_mysql_server_init] != nullptr) {
    Entry<decltype(&::mysql_server_init)>(ep_mysql_server_init)(1, nullptr, nullptr);
  }
  return Entry<decltype(&::mysql_init)>(ep_mysql_init)(nullptr);
}

// Only clears the caller's variable; the handle itself is released by Close, so callers run Close
// first and Despose after, as the connection does.
void TZMySQLBasePlainDriver::Despose(PZMySQLConnect& handle) { handle = nullptr; }

void TZMySQLBasePlainDriver::Close(PZMySQLConnect handle) {
  Entry<decltype(&::mysql_close)>(ep_mysql_close)(AsMySQL(handle));
}

int TZMySQLBasePlainDriver::SetOptions(PZMySQLConnect handle, TZMySQLOption option,
                                       const void* arg) {
  // An option outside the map returns 1 without reaching the library; otherwise the option is
  // translated through kOptionMap and the library's result, 0 on success, is passed back.
  int index = static_cast<int>(option);
  if (index < 0 || index >= static_cast<int>(std::size(kOptionMap))) return 1;
  return Entry<decltype(&::mysql_options)>(ep_mysql_options)(AsMySQL(handle), kOptionMap[index],
                                                             arg);
}

void TZMySQLBasePlainDriver::SslSet(PZMySQLConnect handle, const char* key, const char* cert,
                                    const char* ca, const char* capath, const char* cipher) {
  Entry<decltype(&::mysql_ssl_set)>(ep_mysql_ssl_set)(AsMySQL(handle), key, cert, ca, capath,
                                                      cipher);
}

// Throws when the library cannot report a cipher; a non-null cipher name means the session is
// running over TLS.
bool TZMySQLBasePlainDriver::Encrypted(PZMySQLConnect handle) {
  auto cipher = Extension<decltype(&::mysql_get_ssl_cipher)>(ext_mysql_get_ssl_cipher);
  if (cipher == nullptr) {
    throw EZSQLException("The client library does not offer mysql_get_ssl_cipher", -1);
  }
  return cipher(AsMySQL(handle)) != nullptr;
}

PZMySQLConnect TZMySQLBasePlainDriver::RealConnect(PZMySQLConnect handle, const char* host,
                                                   const char* user, const char* password,
                                                   const char* db, unsigned int port,
                                                   const char* unix_socket, uint32_t client_flag) {
  return Entry<decltype(&::mysql_real_connect)>(ep_mysql_real_connect)(
      AsMySQL(handle), host, user, password, db, port, unix_socket, client_flag);
}

int TZMySQLBasePlainDriver::GetLastErrorCode(PZMySQLConnect handle) {
  return static_cast<int>(Entry<decltype(&::mysql_errno)>(ep_mysql_errno)(AsMySQL(handle)));
}

// A null message from the library becomes an empty string, so no std::string is ever built from
// null.
std::string TZMySQLBasePlainDriver::GetLastError(PZMySQLConnect handle) {
  const char* text = Entry<decltype(&::mysql_error)>(ep_mysql_error)(AsMySQL(handle));
  return text != nullptr ? std::string(text) : std::string();
}

int TZMySQLBasePlainDriver::ExecQuery(PZMySQLConnect handle, const char* sql) {
  return Entry<decltype(&::mysql_query)>(ep_mysql_query)(AsMySQL(handle), sql);
}

unsigned int TZMySQLBasePlainDriver::GetFieldCount(PZMySQLConnect handle) {
  return Entry<decltype(&::mysql_field_count)>(ep_mysql_field_count)(AsMySQL(handle));
}

PZMySQLResult TZMySQLBasePlainDriver::StoreResult(PZMySQLConnect handle) {
  return Entry<decltype(&::mysql_store_result)>(ep_mysql_store_result)(AsMySQL(handle));
}

uint64_t TZMySQLBasePlainDriver::GetRowCount(PZMySQLResult result) {
  return Entry<decltype(&::mysql_num_rows)>(ep_mysql_num_rows)(AsResult(result));
}

void TZMySQLBasePlainDriver::FreeResult(PZMySQLResult result) {
  Entry<decltype(&::mysql_free_result)>(ep_mysql_free_result)(AsResult(result));
}

uint64_t TZMySQLBasePlainDriver::GetAffectedRows(PZMySQLConnect handle) {
  return Entry<decltype(&::mysql_affected_rows)>(ep_mysql_affected_rows)(AsMySQL(handle));
}

// The library returns 0 on success, and this method, Commit and Rollback each turn that into true.
bool TZMySQLBasePlainDriver::SetAutocommit(PZMySQLConnect handle, bool mode) {
  return Entry<decltype(&::mysql_autocommit)>(ep_mysql_autocommit)(AsMySQL(handle), mode ? 1 : 0) ==
         0;
}

bool TZMySQLBasePlainDriver::Commit(PZMySQLConnect handle) {
  return Entry<decltype(&::mysql_commit)>(ep_mysql_commit)(AsMySQL(handle)) == 0;
}

bool TZMySQLBasePlainDriver::Rollback(PZMySQLConnect handle) {
  return Entry<decltype(&::mysql_rollback)>(ep_mysql_rollback)(AsMySQL(handle)) == 0;
}

// With a handle, escaping follows the connection's character set; with a null handle, the
// handle-free variant is used instead. The result is the number of bytes written to `to`.
unsigned long TZMySQLBasePlainDriver::GetEscapeString(PZMySQLConnect handle, char* to,
                                                      const char* from, unsigned long length) {
  if (handle != nullptr) {
    return Entry<decltype(&::mysql_real_escape_string)>(ep_mysql_real_escape_string)(
        AsMySQL(handle), to, from, length);
  }
  return Entry<decltype(&::mysql_escape_string)>(ep_mysql_escape_string)(to, from, length);
}

// Returns false when the handler hook is missing, which leaves the library's default handling in
// place; otherwise it installs the gate's init, read, end and error callbacks with its user data
// and returns true.
bool TZMySQLBasePlainDriver::SetLocalInfileHandler(PZMySQLConnect handle,
                                                   const TZMySQLLocalInfileCallbacks& callbacks) {
  auto install = Extension<LocalInfileHandlerFn>(ext_mysql_set_local_infile_handler);
  if (install == nullptr) return false;
  install(AsMySQL(handle), callbacks.init, callbacks.read, callbacks.end, callbacks.error,
          callbacks.user_data);
  return true;
}

// Non-blocking queries need all four functions: the start and continue steps, plus the socket and
// timeout that are waited on between steps.
bool TZMySQLBasePlainDriver::OffersNonBlocking() const {
  return extensions_[ext_mysql_real_query_start] != nullptr &&
         extensions_[ext_mysql_real_query_cont] != nullptr &&
         extensions_[ext_mysql_get_socket] != nullptr &&
         extensions_[ext_mysql_get_timeout_value_ms] != nullptr;
}

// Asks the library which TLS backend it uses, passing no handle. A missing info function, a failed
// query or an absent name all count as able; only the Schannel backend makes this return false.
bool TZMySQLBasePlainDriver::OffersNonBlockingOverTls() const {
  auto info = Extension<decltype(&::mariadb_get_infov)>(ext_mariadb_get_infov);
  if (info == nullptr) return true;
  const char* tls_library = nullptr;
  if (info(nullptr, ::MARIADB_TLS_LIBRARY, &tls_library) != 0 || tls_library == nullptr) {
    return true;
  }
  return std::string_view(tls_library) != "Schannel";
}

void TZMySQLBasePlainDriver::EnableNonBlocking(PZMySQLConnect handle) {
  // The library's default stack for its non-blocking context.
  Entry<decltype(&::mysql_options)>(ep_mysql_options)(AsMySQL(handle), ::MYSQL_OPT_NONBLOCK,
                                                      nullptr);
}

// Both query steps return the events to wait for, or 0 once the query is done, and store the
// query's own result in `result`. They call the extension unchecked, so OffersNonBlocking must
// have returned true first.
int TZMySQLBasePlainDriver::StartQuery(PZMySQLConnect handle, int& result, const char* sql,
                                       unsigned long length) {
  return Extension<decltype(&::mysql_real_query_start)>(ext_mysql_real_query_start)(
      &result, AsMySQL(handle), sql, length);
}

int TZMySQLBasePlainDriver::ContinueQuery(PZMySQLConnect handle, int& result, int ready) {
  return Extension<decltype(&::mysql_real_query_cont)>(ext_mysql_real_query_cont)(
      &result, AsMySQL(handle), ready);
}

// Unchecked like the query steps; the socket value is widened to intptr_t for the interface.
intptr_t TZMySQLBasePlainDriver::GetSocket(PZMySQLConnect handle) {
  return static_cast<intptr_t>(
      Extension<decltype(&::mysql_get_socket)>(ext_mysql_get_socket)(AsMySQL(handle)));
}

unsigned int TZMySQLBasePlainDriver::GetTimeoutValueMs(PZMySQLConnect handle) {
  return Extension<decltype(&::mysql_get_timeout_value_ms)>(ext_mysql_get_timeout_value_ms)(
      AsMySQL(handle));
}

// Connecting in steps also needs the query-step set, because the connect is driven by the same
// socket and timeout waits.
bool TZMySQLBasePlainDriver::OffersNonBlockingConnect() const {
  return OffersNonBlocking() && extensions_[ext_mysql_real_connect_start] != nullptr &&
         extensions_[ext_mysql_real_connect_cont] != nullptr;
}

// The library writes the connected handle into a local MYSQL*, which is copied to `result` on
// every call. Its value counts once the returned wait mask is 0, the point at which the
// connection's loop stops.
int TZMySQLBasePlainDriver::StartConnect(PZMySQLConnect handle, PZMySQLConnect& result,
                                         const char* host, const char* user, const char* password,
                                         const char* db, unsigned int port, const char* unix_socket,
                                         uint32_t client_flag) {
  MYSQL* connected = nullptr;
  const int wanted = Extension<decltype(&::mysql_real_connect_start)>(ext_mysql_real_connect_start)(
      &connected, AsMySQL(handle), host, user, password, db, port, unix_socket, client_flag);
  result = connected;
  return wanted;
}

// Same shape as StartConnect: `ready` carries the events the wait saw, and the return value is the
// next wait mask.
int TZMySQLBasePlainDriver::ContinueConnect(PZMySQLConnect handle, PZMySQLConnect& result,
                                            int ready) {
  MYSQL* connected = nullptr;
  const int wanted = Extension<decltype(&::mysql_real_connect_cont)>(ext_mysql_real_connect_cont)(
      &connected, AsMySQL(handle), ready);
  result = connected;
  return wanted;
}

}  // namespace zered
