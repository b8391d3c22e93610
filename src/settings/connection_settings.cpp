#include "settings/connection_settings.h"

#include "base/conversions.h"
#include "platform/files.h"
#include "platform/process.h"
#include "settings/form_placement.h"

namespace zered {

namespace {

// A file named in the settings: a relative name counts from the settings file's folder.
std::string SettingsRelativeFile(std::string name) {
  if (name.empty() || IsAbsolutePath(name)) return name;
  return ExpandFileName(ProgramFolder() + ".." + PathDelimiter() + name);
}

}  // namespace

std::string ConnectionSettingsFileName() {
  return ProgramFolder() + ".." + PathDelimiter() + "velbor05.ini";
}

ConnectionSettings ReadConnectionSettings(TFormPlacement& storage) {
  storage.SetIniFileName(ConnectionSettingsFileName());
  storage.SetIniSection("LogON");
  ConnectionSettings settings;
  settings.host_name = storage.ReadSettingString("IP", "localhost");
  settings.user = storage.ReadSettingString("User", "root");
  settings.password = storage.ReadSettingString("Password", "");
  settings.port = storage.ReadSettingInteger("SQLport", 3306);
  settings.ssl_ca = SettingsRelativeFile(storage.ReadSettingString("SSLCA", ""));
  settings.ssl_cert = SettingsRelativeFile(storage.ReadSettingString("SSLCert", ""));
  settings.ssl_key = SettingsRelativeFile(storage.ReadSettingString("SSLKey", ""));
  // A named file asks for TLS as well: a CA given for verification must never end in a
  // connection that is not encrypted at all.
  settings.ssl = IsTrueText(storage.ReadSettingString("SSL", "")) || !settings.ssl_ca.empty() ||
                 !settings.ssl_cert.empty() || !settings.ssl_key.empty();
  // Cleared at once, so a save at close can only ever go to the window settings file.
  storage.SetIniSection("");
  storage.SetIniFileName("");
  return settings;
}

}  // namespace zered
