#pragma once

#include <string>

namespace zered {

// The folder as every account of the machine reaches it: for a folder on a mapped network drive
// ("Z:\ostrun", a letter mapped at logon, unknown to a scheduled task) its UNC path
// ("\\fileserver\data\ostrun") through WNetGetUniversalNameA; any other folder, and any folder
// the network layer cannot name, unchanged. ANSI code page text both ways.
std::string UniversalFolderName(const std::string& folder);

}  // namespace zered
