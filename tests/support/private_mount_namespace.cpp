#include "support/private_mount_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zered::test {
namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// A user namespace in which this user is itself, with a mount namespace that it owns.
std::string EnterUserNamespace() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    return Reason("no mount namespace for this user, nor a user namespace");
  }
  // Files are created only under mapped ids; the group map needs setgroups refused first.
  const std::string own_uid = std::to_string(uid) + " " + std::to_string(uid) + " 1\n";
  const std::string own_gid = std::to_string(gid) + " " + std::to_string(gid) + " 1\n";
  if (!WriteProcFile("/proc/self/setgroups", "deny\n") ||
      !WriteProcFile("/proc/self/uid_map", own_uid) ||
      !WriteProcFile("/proc/self/gid_map", own_gid)) {
    return Reason("the ids of the user namespace cannot be mapped");
  }
  return "";
}

}  // namespace

std::string EnterPrivateMountNamespace() {
  if (::unshare(CLONE_NEWNS) != 0) {
    if (errno != EPERM || ::geteuid() == 0) return Reason("no mount namespace");
    if (std::string reason = EnterUserNamespace(); !reason.empty()) return reason;
  }
  // Mounts that share their events with the system's would carry new mounts out of this
  // namespace. In a chroot the root folder is no mount point and cannot be made private.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return Reason(errno == EINVAL ? "the root folder is no mount point (a chroot?), so mounts "
                                    "made here could reach the system's"
                                  : "the mounts cannot be made private");
  }
  return "";
}

}  // namespace zered::test
