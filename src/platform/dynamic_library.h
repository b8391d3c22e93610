#pragma once

#include <string>

namespace zered {

// A shared library loaded at run time (LoadLibraryA / dlopen).
class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary();
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // False when the library cannot be loaded; an already loaded one is unloaded first. A name
  // without a folder is looked for in the program folder first, then where the system looks
  // for libraries.
  bool Load(const std::string& name);
  bool IsLoaded() const { return handle_ != nullptr; }
  // After a Load that failed although the program folder holds a file of that name (a library
  // for another machine, one whose own dependencies are missing, a file the system refuses):
  // that file's full path and the system's reason for refusing it. Empty otherwise.
  const std::string& RefusedPath() const { return refused_path_; }
  const std::string& RefusalReason() const { return refusal_reason_; }
  // nullptr when the library does not export `name`.
  void* Symbol(const char* name) const;
  void Unload();

 private:
  void* handle_ = nullptr;
  std::string refused_path_;
  std::string refusal_reason_;
};

}  // namespace zered
