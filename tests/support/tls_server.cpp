/*
 * Makes certificates with openssl in one shell call, then starts a private server that uses them
 * and requires encrypted transport. When certificate generation fails, no server is made and Info
 * returns a default TestServer.
 */
#include "support/tls_server.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

namespace zered::test {

namespace {

bool Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  // The result is returned as well as reported, so the caller can stop instead of starting a
  // server without its certificate files.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TlsServer::TlsServer(std::string folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  // Two self-signed CAs; the server's key and a certificate from the first, valid for the
  // address and the name the tests connect to.
  const std::string script =
      "cd '" + folder_ +
      "' && for ca in ca other-ca; do openssl req -x509 -newkey rsa:2048 -nodes -days 30 "
      "-subj \"/CN=Zered test $ca\" -keyout $ca.key -out $ca.pem || exit 1; done && "
      "openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout server.key "
      "-out server.csr && printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' >server.ext && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 "
      "-extfile server.ext -out server.pem";
  // The parentheses run the whole script in one subshell, so the redirection to openssl.log covers
  // every command in it.
  if (!Shell("(" + script + ") >'" + folder_ + "/openssl.log' 2>&1")) return;
  // --require-secure-transport=ON makes the server refuse unencrypted client connections, so only
  // a client that negotiates TLS gets in.
  server_ = std::make_unique<PrivateServer>(
      folder_ + "/server",
      std::vector<std::string>{"--ssl-ca=" + CaFile(), "--ssl-cert=" + folder_ + "/server.pem",
                               "--ssl-key=" + folder_ + "/server.key",
                               "--require-secure-transport=ON"});
}

const TestServer& TlsServer::Info() const {
  // A function-local static gives a lasting reference to return when server_ is null.
  static const TestServer none;
  return server_ ? server_->Info() : none;
}

}  // namespace zered::test
