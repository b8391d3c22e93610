#pragma once

#include <string>

namespace zered::test {

// Moves the calling process into a mount namespace of its own whose mounts share nothing
// with the system's: what it mounts afterwards nobody else sees, and it goes with the process
// however the process ends. Root gets that namespace as it is; another user gets it inside a
// user namespace of its own, where its user and group stay what they are. The process must
// have no other thread yet. Returns "" when done, otherwise why it cannot be had (no
// namespaces for this user, a root folder that is no mount point as in a chroot).
std::string EnterPrivateMountNamespace();

}  // namespace zered::test
