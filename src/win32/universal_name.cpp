#include "win32/universal_name.h"

#include <windows.h>
#include <winnetwk.h>

#include <vector>

namespace zered {

std::string UniversalFolderName(const std::string& folder) {
  if (folder.empty()) return folder;
  // The answer is a UNIVERSAL_NAME_INFOA whose text follows it in the same buffer.
  std::vector<char> buffer(sizeof(UNIVERSAL_NAME_INFOA) + 1024);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD result =
        WNetGetUniversalNameA(folder.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    if (result == ERROR_MORE_DATA && size > buffer.size()) {
      buffer.resize(size);
      continue;
    }
    // A local drive (ERROR_NOT_CONNECTED), no network provider, a share that is gone.
    if (result != NO_ERROR) return folder;
    const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOA*>(buffer.data());
    if (info->lpUniversalName == nullptr || info->lpUniversalName[0] == '\0') return folder;
    return info->lpUniversalName;
  }
  return folder;
}

}  // namespace zered
