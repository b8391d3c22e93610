#include <windows.h>

#include "platform/process.h"
#include "win32/main_window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show_command) {
  zered::TMainWindow form1(zered::CommandLineArguments());
  if (!form1.Create(show_command)) return 1;
  // What a scheduler reads: in the automatic mode 1 unless the last run arrived.
  return form1.RunMessageLoop();
}
