/*
 * Reads the flags of the process's window station and reports whether WSF_VISIBLE is set,
 * answering true when either call fails.
 */
#include "win32/window_station.h"

#include <windows.h>

namespace zered {

bool WindowStationIsVisible() {
  HWINSTA station = GetProcessWindowStation();
  if (station == nullptr) return true;
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &needed)) return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace zered
