#pragma once

#include <cstdint>
#include <string>

namespace zered {

class TFormPlacement;

// The SQL server's address and login as the connection settings file gives them.
struct ConnectionSettings {
  std::string host_name;
  std::string user;
  std::string password;
  int32_t port = 0;
  // TLS: asked for by "SSL" (truth test) or by naming any of the files; the files are full
  // paths (a relative name counts from the settings file's folder), empty when not given.
  bool ssl = false;
  std::string ssl_ca = {};    // trusted CA certificates (PEM); given: the server's certificate is
                              // verified, host name included
  std::string ssl_cert = {};  // the client's certificate
  std::string ssl_key = {};   // and its key
};

// "<program folder>../velbor05.ini" ("..\velbor05.ini" on Windows): the connection settings
// file in the folder above the program's folder. The ".." is left to the file system.
std::string ConnectionSettingsFileName();

// Reads section "LogON" of the connection settings file through `storage`: "IP" (default
// "localhost"), "User" ("root"), "Password" (empty), "SQLport" (3306), and the optional TLS
// keys "SSL", "SSLCA", "SSLCert", "SSLKey", each read opening the file anew. Points the storage at
// the file for the reads and back at its own file and section afterwards; its restored and saved
// state is left alone. Never fails.
ConnectionSettings ReadConnectionSettings(TFormPlacement& storage);

}  // namespace zered
