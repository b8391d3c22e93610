#pragma once

#include <memory>
#include <string>

#include "support/private_server.h"
#include "support/test_server.h"

namespace zered::test {

// A private MariaDB server that accepts only encrypted connections
// (require_secure_transport=ON), with a certificate for 127.0.0.1 and localhost signed by a CA
// that openssl makes in `folder` for this server alone. The folder also holds a second CA that
// signed nothing of it. Stopped when the object goes.
class TlsServer {
 public:
  // Makes the certificates and starts the server; fails the test (Info().port stays 0) when
  // either cannot be done.
  explicit TlsServer(std::string folder);

  const TestServer& Info() const;
  const std::string& Folder() const { return folder_; }
  // The CA that signed the server's certificate, and the other one (PEM files in Folder()).
  std::string CaFile() const { return folder_ + "/ca.pem"; }
  std::string OtherCaFile() const { return folder_ + "/other-ca.pem"; }

 private:
  std::string folder_;
  std::unique_ptr<PrivateServer> server_;
};

}  // namespace zered::test
