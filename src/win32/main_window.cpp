#include "win32/main_window.h"

#include <commctrl.h>

#include <iterator>
#include <string>

#include "sql/tz_busy_pointer.h"
#include "win32/dpi.h"
#include "win32/window_station.h"

namespace zered {

namespace {

const char kClassName[] = "TForm1";
const char kTitle[] = "Zered - Ostrun";
constexpr int kButton3Id = 102;
constexpr UINT_PTR kActivationTimerId = 1;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
// The client area at 96 dpi.
constexpr int kClientWidth = 507;
constexpr int kClientHeight = 100;
// The program's icon in its resources.
constexpr int kIconId = 1;

std::wstring Utf16(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

HFONT CreateTahoma(int points, int dpi) {
  return CreateFontA(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

// `caption` as `button` shows it in `font`: on one line where it fits with `margin` pixels to
// spare on either side, else broken into lines at blanks. Push buttons with BS_MULTILINE wrap
// such a caption themselves, but Wine's buttons without visual styles cut it off instead; a
// line break of its own is honoured by both.
std::wstring FittedCaption(HWND button, HFONT font, int margin, const std::wstring& caption) {
  RECT client{};
  GetClientRect(button, &client);
  const int room = client.right - 2 * margin;
  HDC dc = GetDC(button);
  if (dc == nullptr) return caption;
  HGDIOBJ old_font = SelectObject(dc, font);
  const auto width = [dc](const std::wstring& text) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
    return extent.cx;
  };
  std::wstring fitted;
  std::wstring line;
  size_t start = 0;
  while (start <= caption.size()) {
    size_t end = caption.find(L' ', start);
    if (end == std::wstring::npos) end = caption.size();
    const std::wstring word = caption.substr(start, end - start);
    if (!line.empty() && width(line + L' ' + word) > room) {
      fitted += line + L'\n';
      line = word;
    } else {
      line += (line.empty() ? L"" : L" ") + word;
    }
    start = end + 1;
  }
  fitted += line;
  SelectObject(dc, old_font);
  ReleaseDC(button, dc);
  return fitted;
}

// The window's rectangle at `dpi`, centred on the screen.
RECT CentredWindowRect(int dpi) {
  RECT frame = WindowRectForClient({ScaleToDpi(kClientWidth, dpi), ScaleToDpi(kClientHeight, dpi)},
                                   kStyle, kExStyle, dpi);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  frame.left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  frame.top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  frame.right = frame.left + width;
  frame.bottom = frame.top + height;
  return frame;
}

// The program's icon at `size` pixels; null where the program has no icon of its own.
HICON LoadProgramIcon(int size) {
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIconId),
                                       IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

TMainWindow::TMainWindow(std::vector<std::string> arguments)
    : boxes_visible_(WindowStationIsVisible()),
      ExportRun(*this, FormStorage1, std::move(arguments)) {
  SetBusyPointerHook([](bool busy) {
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(busy ? IDC_WAIT : IDC_ARROW)));
  });
}

TMainWindow::~TMainWindow() {
  SetBusyPointerHook(nullptr);
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
  if (button_font_ != nullptr) DeleteObject(button_font_);
  if (big_icon_ != nullptr) DestroyIcon(big_icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
}

int TMainWindow::Scale(int pixels) const { return ScaleToDpi(pixels, dpi_); }

bool TMainWindow::Create(int show_command) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // The controls of Common Controls 6, which the manifest asks for: the system's visual styles.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &TMainWindow::WindowProc;
  window_class.hInstance = instance;
  // Explorer's and the taskbar's icon; the small one comes from the same icon group.
  window_class.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
  if (window_class.hIcon == nullptr) {
    window_class.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
  }
  window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  if (RegisterClassExA(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }

  // Sized for the system's DPI until the window exists and knows its own (OnCreate), then sized
  // again for that, which differs on a monitor with a DPI of its own.
  dpi_ = SystemDpi();
  const RECT frame = CentredWindowRect(dpi_);
  window_ = CreateWindowExA(kExStyle, kClassName, kTitle, kStyle, frame.left, frame.top,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            instance, this);
  if (window_ == nullptr) return false;
  const RECT placed = CentredWindowRect(dpi_);
  SetWindowPos(window_, nullptr, placed.left, placed.top, placed.right - placed.left,
               placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);

  // Restored before the window becomes visible, so before an automatic run can start.
  FormStorage1.HandleShow();
  ShowWindow(window_, show_command);
  UpdateWindow(window_);
  // A window started minimized or kept from the foreground may never become active.
  SetTimer(window_, kActivationTimerId, static_cast<UINT>(kActivationWait.count()), nullptr);
  return true;
}

LRESULT CALLBACK TMainWindow::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<TMainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT TMainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_COMMAND:
      OnCommand(wparam);
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlID == TFolderField::kBrowseButtonId) {
        LMDBrowseEdit1.DrawButton(*item);
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      if (OnActivate(wparam)) return 0;
      break;
    case WM_SETFOCUS:
      // The window itself has no use for the keyboard; its controls have.
      RestoreFocus();
      return 0;
    case WM_TIMER:
      if (wparam == kActivationTimerId) {
        OnActivationTimer();
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_GETDPISCALEDSIZE:
      return OnGetDpiScaledSize(wparam, lparam) ? TRUE : FALSE;
    case WM_DPICHANGED:
      OnDpiChanged(wparam, lparam);
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

void TMainWindow::OnCreate() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  dpi_ = WindowDpi(window_);

  // Created in the tab order: the folder field first, then the Send button; LayOut places them.
  LMDBrowseEdit1.Create(window_);
  suiProgressBar1.Create(window_, 0, 0, 0, 0);
  // A Unicode button, so the Czech captions show whatever the ANSI code page. A caption wider
  // than the button takes a second line instead of being cut off (ShowSendCaption).
  button3_ = CreateWindowExW(
      0, L"BUTTON", L"Odeslat", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE,
      0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButton3Id)), instance,
      nullptr);
  LayOut();
  SetFocus(LMDBrowseEdit1.Edit());

  FormStorage1.SetStoredProps({"LMDBrowseEdit1.Path"});
  FormStorage1.Loaded();
}

void TMainWindow::LayOut() {
  HFONT old_font = font_;
  HFONT old_button_font = button_font_;
  font_ = CreateTahoma(8, dpi_);
  button_font_ = CreateTahoma(10, dpi_);
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE;
  LMDBrowseEdit1.Place(Scale(8), Scale(21), Scale(343), Scale(21), Scale(18), font_, dpi_);
  SetWindowPos(suiProgressBar1.Handle(), nullptr, Scale(8), Scale(60), Scale(486), Scale(20),
               kPlace);
  suiProgressBar1.SetDpi(dpi_);
  SetWindowPos(button3_, nullptr, Scale(365), Scale(8), Scale(129), Scale(39), kPlace);
  SendMessageW(button3_, WM_SETFONT, reinterpret_cast<WPARAM>(button_font_), TRUE);
  ShowSendCaption();
  if (old_font != nullptr) DeleteObject(old_font);
  if (old_button_font != nullptr) DeleteObject(old_button_font);
  SetIcons();
}

// The caption's and the taskbar's icons drawn for the window's DPI, not scaled from another size.
void TMainWindow::SetIcons() {
  HICON big_icon = LoadProgramIcon(SystemMetricForDpi(SM_CXICON, dpi_));
  HICON small_icon = LoadProgramIcon(SystemMetricForDpi(SM_CXSMICON, dpi_));
  if (big_icon == nullptr || small_icon == nullptr) {
    if (big_icon != nullptr) DestroyIcon(big_icon);
    if (small_icon != nullptr) DestroyIcon(small_icon);
    return;  // the class's icon stays
  }
  SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon));
  SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon));
  if (big_icon_ != nullptr) DestroyIcon(big_icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
  big_icon_ = big_icon;
  small_icon_ = small_icon;
}

// Windows asks for the window's size at a new DPI before it moves there: the client area keeps
// its 96 dpi layout exactly, the frame takes that DPI's metrics.
bool TMainWindow::OnGetDpiScaledSize(WPARAM wparam, LPARAM lparam) const {
  const int dpi = static_cast<int>(wparam);
  const RECT frame = WindowRectForClient(
      {ScaleToDpi(kClientWidth, dpi), ScaleToDpi(kClientHeight, dpi)}, kStyle, kExStyle, dpi);
  auto* size = reinterpret_cast<SIZE*>(lparam);
  size->cx = frame.right - frame.left;
  size->cy = frame.bottom - frame.top;
  return true;
}

// The window has moved to a monitor of another DPI (or the monitor's DPI has changed): the
// layout is made anew for it and the window takes the rectangle Windows suggests.
void TMainWindow::OnDpiChanged(WPARAM wparam, LPARAM lparam) {
  dpi_ = HIWORD(wparam);
  LayOut();
  const auto* suggested = reinterpret_cast<const RECT*>(lparam);
  SetWindowPos(window_, nullptr, suggested->left, suggested->top,
               suggested->right - suggested->left, suggested->bottom - suggested->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainWindow::OnCommand(WPARAM wparam) {
  if (HIWORD(wparam) != BN_CLICKED) return;
  switch (LOWORD(wparam)) {
    case kButton3Id:
      ExportRun.Button3Click();
      break;
    case TFolderField::kBrowseButtonId:
      LMDBrowseEdit1.Browse();
      break;
    default:
      break;
  }
}

bool TMainWindow::OnActivate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    // Kept for the return: DefWindowProc would give the focus to the window itself, where the
    // keyboard reaches no control.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) focus_ = focus;
    return false;
  }
  if (ExportRun.StartsAtActivation()) {
    // Pressed after the activation has been handled, as a click would arrive.
    PostMessageA(window_, WM_COMMAND, MAKEWPARAM(kButton3Id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button3_));
  }
  if (HIWORD(wparam) != 0) return false;  // minimized: no control to focus
  RestoreFocus();
  return true;
}

void TMainWindow::OnActivationTimer() {
  KillTimer(window_, kActivationTimerId);
  if (!ExportRun.StartsWithoutActivation()) return;
  PostMessageA(window_, WM_COMMAND, MAKEWPARAM(kButton3Id, BN_CLICKED),
               reinterpret_cast<LPARAM>(button3_));
}

void TMainWindow::RestoreFocus() {
  HWND target = focus_;
  if (target == nullptr || !IsWindow(target) || !IsWindowEnabled(target) ||
      !IsWindowVisible(target)) {
    target = button3_;
    for (HWND control : {LMDBrowseEdit1.Edit(), LMDBrowseEdit1.Button()}) {
      if (control != nullptr && IsWindowEnabled(control)) {
        target = control;
        break;
      }
    }
  }
  if (target != nullptr) SetFocus(target);
}

bool TMainWindow::TabKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || window_ == nullptr) return false;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  // The browse button lies above the field (it is drawn inside it), so the dialog manager's
  // order, which follows the windows' stacking, would put it before the field.
  const HWND order[] = {LMDBrowseEdit1.Edit(), LMDBrowseEdit1.Button(), button3_};
  constexpr int kCount = static_cast<int>(std::size(order));
  int current = -1;
  for (int i = 0; i < kCount; ++i) {
    if (order[i] == message.hwnd) current = i;
  }
  if (current < 0) return false;
  const int step = GetKeyState(VK_SHIFT) < 0 ? kCount - 1 : 1;
  for (int i = 1; i < kCount; ++i) {
    HWND next = order[(current + step * i) % kCount];
    if (IsWindowEnabled(next) && IsWindowVisible(next)) {
      SetFocus(next);
      break;
    }
  }
  return true;
}

bool TMainWindow::OnSetCursor() {
  if (BusyPointerDepth() == 0) return false;
  SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  return true;
}

void TMainWindow::OnClose() {
  if (!ExportRun.CloseQuery()) return;  // carried out when the run has ended
  FormStorage1.HandleCloseGranted();
  DestroyWindow(window_);
}

void TMainWindow::OnDestroy() {
  FormStorage1.HandleDestroy();
  window_ = nullptr;
  PostQuitMessage(ExportRun.ExitCode());
}

void TMainWindow::Dispatch(MSG& message) {
  if (TabKey(message)) return;
  if (window_ != nullptr && IsDialogMessageA(window_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

int TMainWindow::RunMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    Dispatch(message);
  }
  return static_cast<int>(message.wParam);
}

void TMainWindow::SetSendCaption(std::string_view caption) {
  send_caption_ = Utf16(caption);
  ShowSendCaption();
}

void TMainWindow::ShowSendCaption() {
  SetWindowTextW(button3_, FittedCaption(button3_, button_font_, Scale(6), send_caption_).c_str());
}

void TMainWindow::ProcessMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the message loop, which ends the program.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

void TMainWindow::SetProgressVisible(bool visible) { suiProgressBar1.SetVisible(visible); }

void TMainWindow::SetProgressMax(int max) { suiProgressBar1.SetMax(max); }

void TMainWindow::SetProgressPosition(int position) { suiProgressBar1.SetPosition(position); }

std::string TMainWindow::FolderPath() const { return LMDBrowseEdit1.Path(); }

void TMainWindow::SetFolderPath(const std::string& path) { LMDBrowseEdit1.SetPath(path); }

void TMainWindow::SetFolderFieldEnabled(bool enabled) {
  HWND edit = LMDBrowseEdit1.Edit();
  HWND browse = LMDBrowseEdit1.Button();
  if (!enabled) {
    // A disabled control keeps no focus; the Send button, which ignores presses during a run,
    // holds it meanwhile.
    HWND focus = GetFocus();
    if (focus == edit || focus == browse) {
      field_focus_ = focus;
      SetFocus(button3_);
    } else if (focus_ == edit || focus_ == browse) {
      field_focus_ = focus_;
      focus_ = button3_;
    }
    LMDBrowseEdit1.SetEnabled(false);
    return;
  }
  LMDBrowseEdit1.SetEnabled(true);
  if (field_focus_ == nullptr) return;
  if (GetActiveWindow() == window_) {
    HWND focus = GetFocus();
    if (focus == nullptr || focus == button3_) SetFocus(field_focus_);
  } else if (focus_ == nullptr || focus_ == button3_) {
    focus_ = field_focus_;
  }
  field_focus_ = nullptr;
}

void TMainWindow::ShowMessage(std::string_view title, std::string_view text, MessageIcon icon) {
  const std::string title_text(title);
  const std::string body(text);
  MessageBoxA(window_, body.c_str(), title_text.c_str(),
              MB_OK | (icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONWARNING));
}

void TMainWindow::CloseWindow() {
  if (window_ != nullptr) SendMessageA(window_, WM_CLOSE, 0, 0);
}

IStoredComponent* TMainWindow::FindComponent(std::string_view name) {
  return folder_component_.Find(name);
}

void TMainWindow::ShowException(const std::exception& error) { ExportRun.ShowException(error); }

}  // namespace zered
