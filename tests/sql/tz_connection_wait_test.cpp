// Connecting in steps: the waiting hook (the window's turn) runs while an address gives no
// answer, and the connect timeout still ends the wait with the client library's own error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "sql/tz_connection.h"
#include "sql/tz_wait_hooks.h"
#include "support/fault_server.h"
#include "support/mariadb_test_connection.h"
#include "support/test_server.h"

namespace zered {
namespace {

TEST(TZConnectionWaitTest, ConnectToAnAddressWithoutAnswerLetsTheWindowWorkUntilTheTimeout) {
  struct Case {
    const char* mode;
    std::string message;  // exactly as a blocking connect words it
  };
  const std::vector<Case> cases = {
      {"mute",
       "SQL Error: Lost connection to server at 'handshake: reading initial communication "
       "packet', system error: 110"},
      {"deaf", "SQL Error: Can't connect to server on '127.0.0.1' (110)"},
  };
  int waits = 0;
  TZWaitHooks previous = SetWaitHooks({[&waits] { ++waits; }, nullptr});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    test::FaultServer silent({c.mode});
    ASSERT_NE(silent.Port(), 0);
    TZConnection connection;
    test::ConfigureTestConnection(connection, test::GetTestServer());
    connection.SetPort(silent.Port());
    connection.SetProperties({"timeout=1"});
    waits = 0;
    try {
      connection.Connect();
      ADD_FAILURE() << "Connect succeeded";
    } catch (const EZSQLException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // A blocking connect would call it not once in the whole second.
    EXPECT_GT(waits, 1);
    EXPECT_FALSE(connection.Connected());
  }
  SetWaitHooks(std::move(previous));
}

}  // namespace
}  // namespace zered
