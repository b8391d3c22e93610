#pragma once

#include <string>

namespace zered::test {

// Shared libraries built for a 32-bit x86 machine, which no 64-bit program can load: only as
// much of each as a loader reads before it refuses the file.

// A Windows DLL (PE32, machine i386) without sections or imports.
std::string Pe32Library();
// An ELF shared object of class 32, machine i386, without program headers.
std::string Elf32Library();

}  // namespace zered::test
