/*
 * Reads and writes entries of profile files on POSIX through the text helpers FindProfileValue and
 * SetProfileValue. A read parses the whole file. A write edits the file's text and replaces it
 * atomically, so readers see either the old or the new file.
 */
#include "platform/private_profile.h"

#include <optional>

#include "base/exceptions.h"
#include "base/profile_text.h"
#include "platform/files.h"
#include "platform/implementation.h"

namespace zered {

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view default_value) {
  std::string content;
  try {
    content = ReadWholeFile(ResolveFileNameCase(path));
  } catch (const Exception&) {
    // A file that cannot be read gives the default, trimmed as a missing entry's default is.
    return std::string(WithoutTrailingBlanks(default_value));
  }
  std::optional<std::string> value = FindProfileValue(content, section, key);
  return value ? std::move(*value) : std::string(WithoutTrailingBlanks(default_value));
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, std::chrono::milliseconds hold_wait_limit) {
  // Writing to the name a read would find keeps reads and writes on one file.
  const std::string target = ResolveFileNameCase(path);
  // MayWriteProfile can refuse before anything is read or written; the file then stays as it was.
  if (!MayWriteProfile(target, section, key, value, hold_wait_limit)) return false;
  std::string content;
  try {
    if (FileExists(target)) content = ReadWholeFile(target);
    SetProfileValue(content, section, key, value);
    ReplaceFileAtomically(target, content);
  } catch (const Exception&) {
    // A failure reading, editing or replacing reports false instead of propagating, and the old
    // file stays.
    return false;
  }
  return true;
}

}  // namespace zered
