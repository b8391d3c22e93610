/*
 * Checks shared by the platforms' profile writers: the entry must read back as written, and an
 * existing file must first open for reading.
 */
#include "platform/private_profile.h"

#include "base/exceptions.h"
#include "base/profile_text.h"
#include "platform/files.h"
#include "platform/implementation.h"

namespace zered {

// Only spaces are removed; a tab at the end stays.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool MayWriteProfile(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value, std::chrono::milliseconds hold_wait_limit) {
  if (!IsWritableProfileEntry(section, key, value)) return false;
  // A missing file is no obstacle, since the write creates it.
  if (!FileExists(path)) return true;
  // Writing into a file that cannot be read would drop what it holds.
  try {
    // The probe is closed again at the end of the try block; only the open matters.
    TReadOnlyFile probe(path, TReadOnlyFile::kLockWaitLimit, hold_wait_limit);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace zered
