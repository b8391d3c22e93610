#include "platform/dynamic_library.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/process.h"

namespace zered {
namespace {

// A library whose own dependencies are missing must fail the load, not stop an unattended
// run with a system error box.
HMODULE LoadQuietly(const std::string& path) {
  DWORD previous_mode = 0;
  const bool mode_set = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_mode) != 0;
  const HMODULE module = ::LoadLibraryA(path.c_str());
  const DWORD error = ::GetLastError();
  if (mode_set) ::SetThreadErrorMode(previous_mode, nullptr);
  ::SetLastError(error);
  return module;
}

// The system's reason for refusing `path`. Some texts name the file as "%1" ("%1 is not a
// valid Win32 application"); the file's name takes its place.
std::string RefusalText(DWORD error, const std::string& path) {
  std::string reason = SystemErrorReason(static_cast<int>(error));
  const std::string name = path.substr(FolderLength(path));
  for (size_t at = reason.find("%1"); at != std::string::npos; at = reason.find("%1", at)) {
    reason.replace(at, 2, name);
    at += name.size();
  }
  return reason;
}

}  // namespace

TDynamicLibrary::~TDynamicLibrary() { Unload(); }

bool TDynamicLibrary::Load(const std::string& name) {
  Unload();
  refused_path_.clear();
  refusal_reason_.clear();
  HMODULE module = nullptr;
  const std::string folder = FolderLength(name) == 0 ? ProgramFolder() : std::string();
  if (!folder.empty()) {
    const std::string path = folder + name;
    module = LoadQuietly(path);
    const DWORD error = ::GetLastError();
    if (module == nullptr && FileExists(path)) {
      refusal_reason_ = RefusalText(error, path);
      refused_path_ = path;
    }
  }
  if (module == nullptr) module = LoadQuietly(name);
  if (module != nullptr) {
    refused_path_.clear();
    refusal_reason_.clear();
  }
  handle_ = module;
  return handle_ != nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void TDynamicLibrary::Unload() {
  if (handle_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

}  // namespace zered
