// A console tool for the end-to-end tests under Wine: it looks at the program's main window
// ("TForm1") from outside and works its keyboard as a person would. Every command waits up to
// 30 seconds for the window.
//
//   control_probe focus      prints which control has the keyboard focus: "field", "browse",
//                             "send", "window" (the main window itself), "none" or "other"
//   control_probe tab        presses Tab in the control that has the focus, then prints the
//                             focus as "focus" does
//   control_probe away       activates a window of its own (as Alt+Tab to another program
//                             does), then the main window again; prints the focus afterwards
//   control_probe send       clicks the Send button; prints "sent"
//   control_probe state      prints "field <0|1> browse <0|1> answered <0|1> <ms>": whether the
//                             folder field and its browse button take input, and whether the
//                             window answered a message within 5 seconds (and how fast)
//
// Exit code 1 when the main window is not there.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kBrowseButtonId = 101;
constexpr int kSendButtonId = 102;

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

struct Controls {
  HWND main = nullptr;
  HWND field = nullptr;
  HWND browse = nullptr;
  HWND send = nullptr;
};

// The main window's controls as they are now; any of them null that is not there (yet).
Controls ControlsNow() {
  Controls controls;
  controls.main = FindWindowA("TForm1", nullptr);
  if (controls.main == nullptr) return controls;
  for (HWND child = GetWindow(controls.main, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (_stricmp(ClassOf(child).c_str(), "Edit") == 0) controls.field = child;
    if (id == kBrowseButtonId) controls.browse = child;
    if (id == kSendButtonId) controls.send = child;
  }
  return controls;
}

// The main window and its controls once the window is shown: the window exists, and can be
// found, while it is still creating its controls.
Controls FindControls() {
  Controls controls;
  for (int i = 0; i < 300; ++i) {
    controls = ControlsNow();
    if (controls.main != nullptr && controls.field != nullptr && controls.browse != nullptr &&
        controls.send != nullptr && IsWindowVisible(controls.main)) {
      return controls;
    }
    Sleep(100);
  }
  return controls;
}

// The focus in the main window's thread once the main window is its active window again (a
// box that was just answered may still be closing), or as it is after 5 seconds.
HWND FocusOf(HWND main) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(main, nullptr);
  for (int i = 0; i < 50; ++i) {
    if (!GetGUIThreadInfo(thread, &info)) return nullptr;
    if (info.hwndActive == main) break;
    Sleep(100);
  }
  return info.hwndFocus;
}

const char* NameOf(const Controls& controls, HWND focus) {
  if (focus == nullptr) return "none";
  if (focus == controls.field) return "field";
  if (focus == controls.browse) return "browse";
  if (focus == controls.send) return "send";
  if (focus == controls.main) return "window";
  return "other";
}

// Lets the program handle what was posted to it.
void Settle(HWND main) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
  Sleep(300);
}

void PrintFocus(const Controls& controls) {
  std::printf("%s\n", NameOf(controls, FocusOf(controls.main)));
}

LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

void Pump(int milliseconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  while (GetTickCount64() < end) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(20);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const Controls controls = FindControls();
  if (controls.main == nullptr) return 1;
  if (command == "focus") {
    PrintFocus(controls);
  } else if (command == "tab") {
    HWND focus = FocusOf(controls.main);
    PostMessageA(focus != nullptr ? focus : controls.main, WM_KEYDOWN, VK_TAB, 0x000F0001);
    PostMessageA(focus != nullptr ? focus : controls.main, WM_KEYUP, VK_TAB, 0xC00F0001);
    Settle(controls.main);
    PrintFocus(controls);
  } else if (command == "away") {
    WNDCLASSA own_class{};
    own_class.lpfnWndProc = &OwnWindowProc;
    own_class.hInstance = GetModuleHandleA(nullptr);
    own_class.lpszClassName = "ControlProbe";
    RegisterClassA(&own_class);
    HWND own = CreateWindowExA(0, "ControlProbe", "elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 200, 100, nullptr, nullptr, own_class.hInstance, nullptr);
    SetForegroundWindow(own);
    Pump(500);
    const bool left = GetForegroundWindow() != controls.main;
    SetForegroundWindow(controls.main);
    Pump(300);
    Settle(controls.main);
    DestroyWindow(own);
    if (!left) std::printf("(not left) ");
    PrintFocus(controls);
  } else if (command == "send") {
    PostMessageA(controls.main, WM_COMMAND, MAKEWPARAM(kSendButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(controls.send));
    std::printf("sent\n");
  } else if (command == "state") {
    const ULONGLONG start = GetTickCount64();
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutA(controls.main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) != 0;
    const ULONGLONG took = GetTickCount64() - start;
    std::printf("field %d browse %d answered %d %llu\n", IsWindowEnabled(controls.field) ? 1 : 0,
                IsWindowEnabled(controls.browse) ? 1 : 0, answered ? 1 : 0, took);
  } else {
    std::fprintf(stderr, "usage: control_probe focus|tab|away|send|state\n");
    return 2;
  }
  std::fflush(stdout);
  return 0;
}
