#include "support/foreign_library.h"

#include <cstdint>

namespace zered::test {
namespace {

void Put16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string Pe32Library() {
  // Headers in the first 0x200 bytes, one code section in the next: a DLL without any code is
  // taken by some loaders as a resource library whatever its machine.
  std::string image(0x400, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  constexpr size_t kPe = 0x40;
  Put32(image, 0x3C, kPe);
  image.replace(kPe, 4, std::string("PE\0\0", 4));
  constexpr size_t kFile = kPe + 4;
  Put16(image, kFile, 0x014C);       // machine: i386
  Put16(image, kFile + 2, 1);        // sections
  Put16(image, kFile + 16, 0xE0);    // size of the optional header
  Put16(image, kFile + 18, 0x2102);  // executable, 32-bit machine, DLL
  constexpr size_t kOptional = kFile + 20;
  Put16(image, kOptional, 0x010B);           // PE32
  Put32(image, kOptional + 4, 0x200);        // size of the code
  Put32(image, kOptional + 16, 0x1000);      // entry point
  Put32(image, kOptional + 20, 0x1000);      // start of the code
  Put32(image, kOptional + 28, 0x10000000);  // image base
  Put32(image, kOptional + 32, 0x1000);      // section alignment
  Put32(image, kOptional + 36, 0x200);       // file alignment
  Put16(image, kOptional + 40, 4);           // operating system version 4.0
  Put16(image, kOptional + 48, 4);           // subsystem version 4.0
  Put32(image, kOptional + 56, 0x2000);      // size of the image
  Put32(image, kOptional + 60, 0x200);       // size of the headers
  Put16(image, kOptional + 68, 2);           // subsystem: Windows GUI
  Put32(image, kOptional + 72, 0x100000);    // stack reserve
  Put32(image, kOptional + 76, 0x1000);      // stack commit
  Put32(image, kOptional + 80, 0x100000);    // heap reserve
  Put32(image, kOptional + 84, 0x1000);      // heap commit
  Put32(image, kOptional + 92, 16);          // data directories, all empty
  constexpr size_t kSection = kOptional + 0xE0;
  image.replace(kSection, 5, ".text");
  Put32(image, kSection + 8, 0x200);        // size in memory
  Put32(image, kSection + 12, 0x1000);      // address
  Put32(image, kSection + 16, 0x200);       // size in the file
  Put32(image, kSection + 20, 0x200);       // place in the file
  Put32(image, kSection + 36, 0x60000020);  // code, executable, readable
  image.replace(0x200, 6, std::string("\xB8\x01\x00\x00\x00\xC3", 6));  // mov eax, 1; ret
  return image;
}

std::string Elf32Library() {
  std::string object(0x200, '\0');
  object.replace(0, 4,
                 "\x7F"
                 "ELF");
  object[4] = 1;          // class 32
  object[5] = 1;          // little-endian
  object[6] = 1;          // version
  Put16(object, 16, 3);   // shared object
  Put16(object, 18, 3);   // machine: i386
  Put32(object, 20, 1);   // version
  Put16(object, 40, 52);  // size of this header
  Put16(object, 42, 32);  // size of a program header
  Put16(object, 46, 40);  // size of a section header
  return object;
}

}  // namespace zered::test
