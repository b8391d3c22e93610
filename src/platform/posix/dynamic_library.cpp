/*
 * Loads shared libraries with dlopen, resolving all symbols at load time and keeping them out of
 * the global namespace. A bare name is tried in the program folder first. If a file of that name
 * exists there but will not load, its path and the loader's reason are kept until a later load
 * succeeds.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include "platform/files.h"
#include "platform/process.h"

namespace zered {

TDynamicLibrary::~TDynamicLibrary() { Unload(); }

bool TDynamicLibrary::Load(const std::string& name) {
  Unload();
  refused_path_.clear();
  refusal_reason_.clear();
  // Only a name without a folder part gets the program-folder attempt; a name with a folder goes
  // straight to dlopen.
  const std::string folder = FolderLength(name) == 0 ? ProgramFolder() : std::string();
  if (!folder.empty()) {
    const std::string path = folder + name;
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* error = handle_ == nullptr ? ::dlerror() : nullptr;
    if (error != nullptr && FileExists(path)) {
      // The loader's text starts with the file's path, which the caller names itself.
      std::string reason = error;
      if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
      refusal_reason_ = reason;
      refused_path_ = path;
    }
  }
  // Either the first attempt was skipped or it failed. Success here clears the refusal recorded
  // for the program folder's file.
  if (handle_ == nullptr) handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ != nullptr) {
    refused_path_.clear();
    refusal_reason_.clear();
  }
  return handle_ != nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return ::dlsym(handle_, name);
}

void TDynamicLibrary::Unload() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace zered
