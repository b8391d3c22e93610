// Asked for TLS, a connection to a server that offers none fails instead of going on in plain
// text (the private MariaDB server of the tests has no TLS).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "base/exceptions.h"
#include "sql/tz_connection.h"
#include "support/dbf_builder.h"
#include "support/mariadb_test_connection.h"
#include "support/test_server.h"

namespace zered {
namespace {

TEST(TZMySQLTlsTest, AServerWithoutTlsIsNeverUsedInPlainText) {
  const test::TestServer server = test::GetTestServer();
  ASSERT_NE(server.port, 0);
  const std::string folder = test::TestFolder("tz_mysql_tls");
  const std::string ca = folder + "ca.pem";
  const std::string make_ca =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=ca "
      "-keyout '" +
      folder + "ca.key' -out '" + ca + "' 2>/dev/null";
  ASSERT_EQ(std::system(make_ca.c_str()), 0);
  struct Case {
    TextLines properties;
    std::string message;
  };
  const Case cases[] = {
      // Connector/C logs in without TLS here; the connection refuses to go on.
      {{"MYSQL_SSL=yes"},
       "The connection to the SQL server is not encrypted: TLS (SSL) was asked for, but the "
       "server or the client library does not offer it"},
      // With a certificate to verify the library itself refuses.
      {{"MYSQL_SSL=yes", "MYSQL_SSL_CA=" + ca},
       "SQL Error: TLS/SSL error: SSL is required, but the server does not support it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties.back());
    TZConnection connection;
    test::ConfigureTestConnection(connection, server);
    connection.SetProperties(c.properties);
    try {
      connection.Connect();
      ADD_FAILURE() << "connected";
    } catch (const EZSQLException& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    EXPECT_FALSE(connection.Connected());
  }
  // Without the property the same server is used as before.
  TZConnection plain;
  test::ConfigureTestConnection(plain, server);
  plain.Connect();
  EXPECT_TRUE(plain.Connected());
}

}  // namespace
}  // namespace zered
