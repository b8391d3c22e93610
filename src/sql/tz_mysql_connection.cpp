#include "sql/tz_mysql_connection.h"

#include <cstdint>

#include "base/conversions.h"
#include "base/exceptions.h"
#include "base/format.h"
#include "sql/tz_mysql_prepared_statement.h"
#include "sql/tz_mysql_statement.h"
#include "sql/tz_mysql_utils.h"
#include "sql/tz_mysql_wait.h"

namespace zered {

namespace {

constexpr int kDefaultPort = 3306;
constexpr int32_t kDefaultConnectTimeout = 20;  // seconds
// The network buffer of the MariaDB command-line client (its --net-buffer-length), twice the
// library's default. The library fills the buffer with the local file of LOAD DATA LOCAL
// before it sends it, so with compression each buffer is one compressed packet: the file
// goes in half as many packets, each with one zlib set-up and one system call, as the
// client sends it.
constexpr uint64_t kNetBufferLength = 16384;

bool InfoIsTrue(const TextLines& info, std::string_view name) {
  return IsTrueText(InfoValue(info, name));
}

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

TZMySQLConnection::TZMySQLConnection(IZDriver& driver, IZMySQLPlainDriver& plain_driver,
                                     std::string host, int port, std::string database,
                                     std::string user, std::string password, TextLines info)
    : driver_(driver),
      plain_driver_(plain_driver),
      host_(std::move(host)),
      port_(port == 0 ? kDefaultPort : port),
      database_(std::move(database)),
      user_(std::move(user)),
      password_(std::move(password)),
      info_(std::move(info)),
      client_code_page_(TrimBlanks(InfoValue(info_, "codepage"))) {}

TZMySQLConnection::~TZMySQLConnection() { Close(); }

std::shared_ptr<IZStatement> TZMySQLConnection::CreateStatementWithParams(const TextLines& info) {
  return std::make_shared<TZMySQLStatement>(shared_from_this(), info);
}

std::shared_ptr<IZPreparedStatement> TZMySQLConnection::PrepareStatementWithParams(
    const std::string& sql, const TextLines& info) {
  return std::make_shared<TZMySQLPreparedStatement>(shared_from_this(), sql, info);
}

void TZMySQLConnection::SetAutoCommit(bool value) {
  if (value == auto_commit_) return;
  auto_commit_ = value;
  if (!closed_ && !plain_driver_.SetAutocommit(handle_, value)) {
    CheckMySQLError(plain_driver_, handle_);
  }
}

void TZMySQLConnection::SetTransactionIsolation(TZTransactIsolationLevel level) {
  if (level == isolation_level_) return;
  isolation_level_ = level;
  if (closed_) return;
  const char* sql = nullptr;
  switch (level) {
    case tiNone:
    case tiReadUncommitted:
      sql = "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED";
      break;
    case tiReadCommitted:
      sql = "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED";
      break;
    case tiRepeatableRead:
      sql = "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ";
      break;
    case tiSerializable:
      sql = "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE";
      break;
  }
  if (plain_driver_.ExecQuery(handle_, sql) != 0) CheckMySQLError(plain_driver_, handle_);
}

void TZMySQLConnection::Commit() {
  if (isolation_level_ != tiNone && !auto_commit_ && !closed_) {
    if (!plain_driver_.Commit(handle_)) CheckMySQLError(plain_driver_, handle_);
  }
}

void TZMySQLConnection::Rollback() {
  if (isolation_level_ != tiNone && !auto_commit_ && !closed_) {
    if (!plain_driver_.Rollback(handle_)) CheckMySQLError(plain_driver_, handle_);
  }
}

void TZMySQLConnection::Open() {
  if (!closed_) return;
  handle_ = plain_driver_.Init();
  if (handle_ == nullptr) throw EZSQLException("Cannot connect to SQL server", -1);
  try {
    if (port_ == 0) port_ = kDefaultPort;

    if (InfoIsTrue(info_, "compress")) {
      plain_driver_.SetOptions(handle_, MYSQL_OPT_COMPRESS, nullptr);
    }
    // The client library takes 0 as "no limit": a silent address, or a server that accepts
    // but never greets, would hold an unattended run for good. Its connect timeout bounds each
    // wait of the connect (TCP, greeting, login) and no statement.
    int32_t timeout = kDefaultConnectTimeout;
    if (!TryStrToInt(InfoValue(info_, "timeout"), timeout)) timeout = kDefaultConnectTimeout;
    if (timeout >= 0) {
      unsigned int connect_timeout = static_cast<unsigned int>(timeout);
      plain_driver_.SetOptions(handle_, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
    }
    for (int i = 0; i < kMySQLOptionNameCount; ++i) {
      auto option = static_cast<TZMySQLOption>(i);
      std::string value = InfoValue(info_, MySQLOptionName(option));
      if (value.empty()) continue;
      // The connect timeout takes a number; compression and named pipes take no argument.
      if (option == MYSQL_OPT_CONNECT_TIMEOUT) {
        int32_t seconds = 0;
        if (TryStrToInt(value, seconds) && seconds >= 0) {
          unsigned int argument = static_cast<unsigned int>(seconds);
          plain_driver_.SetOptions(handle_, option, &argument);
        }
      } else if (option == MYSQL_OPT_COMPRESS || option == MYSQL_OPT_NAMED_PIPE) {
        if (IsTrueText(value)) plain_driver_.SetOptions(handle_, option, nullptr);
      } else {
        plain_driver_.SetOptions(handle_, option, value.c_str());
      }
    }

    uint32_t client_flag = 0;
    if (!InfoIsTrue(info_, "dbless")) client_flag |= kClientConnectWithDb;
    for (int bit = 0; bit < kMySQLClientOptionCount; ++bit) {
      if (InfoIsTrue(info_, MySQLClientOptionName(bit))) client_flag |= uint32_t{1} << bit;
    }

    // Client libraries read the argument as an unsigned long or a size_t, 4 or 8 bytes on
    // 64-bit Windows; a little-endian 8-byte value reads as the same number either way. In
    // Connector/C the size is process-wide and taken when a connection is made. A library
    // without the option keeps its own size.
    const uint64_t net_buffer_length = kNetBufferLength;
    plain_driver_.SetOptions(handle_, MYSQL_OPT_NET_BUFFER_LENGTH, &net_buffer_length);

    // LOAD DATA LOCAL INFILE is allowed, but every file request of the server passes the
    // gate, which serves only the file the executing statement names. Without a handler
    // entry point the library's own default stays.
    if (plain_driver_.SetLocalInfileHandler(handle_, local_infile_gate_.Callbacks())) {
      unsigned int enable = 1;
      plain_driver_.SetOptions(handle_, MYSQL_OPT_LOCAL_INFILE, &enable);
    }

    const bool ssl = InfoIsTrue(info_, "MYSQL_SSL");
    // A TLS session that the non-blocking calls would leave (Connector/C with Schannel) runs
    // with the blocking ones; the window then keeps up between the blocks of a local file only.
    non_blocking_ =
        plain_driver_.OffersNonBlocking() && (!ssl || plain_driver_.OffersNonBlockingOverTls());
    if (non_blocking_) plain_driver_.EnableNonBlocking(handle_);

    if (ssl) {
      std::string key = InfoValue(info_, "MYSQL_SSL_KEY");
      std::string cert = InfoValue(info_, "MYSQL_SSL_CERT");
      std::string ca = InfoValue(info_, "MYSQL_SSL_CA");
      std::string capath = InfoValue(info_, "MYSQL_SSL_CAPATH");
      std::string cipher = InfoValue(info_, "MYSQL_SSL_CYPHER");
      plain_driver_.SslSet(handle_, OrNull(key), OrNull(cert), OrNull(ca), OrNull(capath),
                           OrNull(cipher));
      // Trusted certificates given: the server must prove itself with them, host name
      // included. Without them the session is encrypted but the server unverified, whatever
      // the library's own default.
      const char verify = ca.empty() && capath.empty() ? 0 : 1;
      if (plain_driver_.SetOptions(handle_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify) != 0 &&
          verify != 0) {
        throw EZSQLException(
            "The client library cannot verify the SQL server's certificate (SSLCA)", -1);
      }
    }

    if (ConnectHandle(client_flag) == nullptr) {
      CheckMySQLError(plain_driver_, handle_);
      throw EZSQLException("Cannot connect to SQL server", -1);
    }
    // Connector/C 3.3 logs in without TLS when the server offers none and no certificate is to
    // be verified (MYSQL_OPT_SSL_ENFORCE does not change that). The login is over by now, but
    // no statement and none of the data go over such a connection.
    if (ssl && !plain_driver_.Encrypted(handle_)) {
      throw EZSQLException(
          "The connection to the SQL server is not encrypted: TLS (SSL) was asked for, but the "
          "server or the client library does not offer it",
          -1);
    }

    if (!client_code_page_.empty()) {
      std::string sql = Format("SET CHARACTER SET %s", client_code_page_.c_str());
      RunQuery(plain_driver_, handle_, non_blocking_, sql);
      CheckMySQLError(plain_driver_, handle_);
    }

    // Still closed here: these only keep their values.
    SetTransactionIsolation(isolation_level_);
    SetAutoCommit(auto_commit_);
  } catch (...) {
    plain_driver_.Close(handle_);
    plain_driver_.Despose(handle_);
    throw;
  }
  closed_ = false;
}

PZMySQLConnect TZMySQLConnection::ConnectHandle(uint32_t client_flag) {
  if (!non_blocking_ || !plain_driver_.OffersNonBlockingConnect()) {
    return plain_driver_.RealConnect(handle_, host_.c_str(), user_.c_str(), password_.c_str(),
                                     database_.c_str(), static_cast<unsigned int>(port_), nullptr,
                                     client_flag);
  }
  // In steps, so that the window stays alive while an address that does not answer holds the
  // connect; the library's connect timeout arrives as a wait for kMySQLWaitTimeout.
  PZMySQLConnect connected = nullptr;
  int wanted = plain_driver_.StartConnect(handle_, connected, host_.c_str(), user_.c_str(),
                                          password_.c_str(), database_.c_str(),
                                          static_cast<unsigned int>(port_), nullptr, client_flag);
  while (wanted != 0) {
    wanted = plain_driver_.ContinueConnect(handle_, connected,
                                           WaitForServer(plain_driver_, handle_, wanted));
  }
  return connected;
}

void TZMySQLConnection::Close() {
  if (closed_) return;
  plain_driver_.Close(handle_);
  plain_driver_.Despose(handle_);
  closed_ = true;
}

}  // namespace zered
