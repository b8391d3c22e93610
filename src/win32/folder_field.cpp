#include "win32/folder_field.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "win32/dpi.h"
#include "win32/universal_name.h"

namespace zered {

namespace {

constexpr COLORREF kFolderYellow = RGB(255, 214, 90);
constexpr COLORREF kFolderOutline = RGB(160, 120, 20);

std::string TrimBlanks(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Centres `dialog` over the active window (the whole screen when there is none), then keeps it
// inside the desktop's work area.
void PlaceDialog(HWND dialog) {
  RECT own{};
  GetWindowRect(dialog, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND active = GetActiveWindow();
  if (active != nullptr && active != dialog) GetWindowRect(active, &around);
  int left = around.left + (around.right - around.left - width) / 2;
  int top = around.top + (around.bottom - around.top - height) / 2;
  RECT desktop{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &desktop, 0);
  if (left + width > desktop.right) left = desktop.right - width;
  if (top + height > desktop.bottom) top = desktop.bottom - height;
  if (left < desktop.left) left = desktop.left;
  if (top < desktop.top) top = desktop.top;
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lparam, LPARAM) {
  switch (message) {
    case BFFM_INITIALIZED:
      // Nothing is preselected, so OK waits for the user to select a file-system folder.
      SendMessageA(dialog, BFFM_ENABLEOK, 0, FALSE);
      PlaceDialog(dialog);
      break;
    case BFFM_SELCHANGED: {
      char path[MAX_PATH + 1] = {};
      const BOOL file_system = SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lparam), path);
      SendMessageA(dialog, BFFM_ENABLEOK, 0, file_system);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Draws a small folder, 13 x 10 pixels at 96 dpi and scaled to `dpi`, centred in `rect`; grey
// when the button is disabled.
void DrawFolder(HDC dc, const RECT& rect, int dpi, bool disabled) {
  const auto scale = [dpi](int pixels) { return ScaleToDpi(pixels, dpi); };
  const int width = scale(13);
  const int height = scale(10);
  const int left = rect.left + (rect.right - rect.left - width) / 2;
  const int top = rect.top + (rect.bottom - rect.top - height) / 2;
  HBRUSH fill = CreateSolidBrush(disabled ? GetSysColor(COLOR_BTNFACE) : kFolderYellow);
  HPEN outline = CreatePen(PS_SOLID, std::max(1, dpi / kLayoutDpi),
                           disabled ? GetSysColor(COLOR_GRAYTEXT) : kFolderOutline);
  HGDIOBJ old_brush = SelectObject(dc, fill);
  HGDIOBJ old_pen = SelectObject(dc, outline);
  const POINT shape[] = {{left, top + scale(1)},
                         {left + scale(5), top + scale(1)},
                         {left + scale(6), top + scale(2)},
                         {left + scale(12), top + scale(2)},
                         {left + scale(12), top + height},
                         {left, top + height}};
  Polygon(dc, shape, static_cast<int>(std::size(shape)));
  MoveToEx(dc, left, top + scale(3), nullptr);
  LineTo(dc, left + width, top + scale(3));
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(outline);
  DeleteObject(fill);
}

// With visual styles (Common Controls 6 and a theme in use) the button's face is a themed push
// button like the Send button's, else the classic raised frame. False when no theme is in use.
bool DrawThemedFace(HWND button, HDC dc, RECT rect, bool pushed, bool disabled) {
  if (!IsAppThemed()) return false;
  HTHEME theme = OpenThemeData(button, L"BUTTON");
  if (theme == nullptr) return false;
  const int state = disabled ? PBS_DISABLED : pushed ? PBS_PRESSED : PBS_NORMAL;
  if (IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, state)) {
    DrawThemeParentBackground(button, dc, &rect);
  }
  DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &rect, nullptr);
  CloseThemeData(theme);
  return true;
}

}  // namespace

void TFolderField::Create(HWND parent) {
  parent_ = parent;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  edit_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, 0,
                          0, 0, 0, parent, nullptr, instance, nullptr);
  // No maximum length: the control's default limit would cut long folder names.
  SendMessageA(edit_, EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(edit_, &TFolderField::EditProc, 1, 0);
  button_ = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 0, 0,
                            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBrowseButtonId)),
                            instance, nullptr);
  SetWindowPos(button_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TFolderField::Place(int left, int top, int width, int height, int button_width, HFONT font,
                         int dpi) {
  dpi_ = dpi;
  SetWindowPos(edit_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // Inside the field's right end, above the edit control; the text stops before it.
  const int edge = SystemMetricForDpi(SM_CXEDGE, dpi);
  SetWindowPos(button_, nullptr, left + width - edge - button_width, top + edge, button_width,
               height - 2 * edge, SWP_NOZORDER | SWP_NOACTIVATE);
  // Setting the font resets the margins, so the right one comes after it.
  SendMessageA(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, button_width));
  InvalidateRect(button_, nullptr, TRUE);
}

LRESULT CALLBACK TFolderField::EditProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR, DWORD_PTR) {
  // Up and Down move the caret like Left and Right.
  if ((message == WM_KEYDOWN || message == WM_KEYUP) && (wparam == VK_UP || wparam == VK_DOWN)) {
    wparam = wparam == VK_UP ? VK_LEFT : VK_RIGHT;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

std::string TFolderField::Path() const {
  const int length = GetWindowTextLengthA(edit_);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(edit_, text.data(), length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

void TFolderField::SetPath(const std::string& path) {
  if (Path() == path) return;
  SetWindowTextA(edit_, path.c_str());
}

void TFolderField::Browse() {
  if (GetFocus() != edit_) SetFocus(edit_);
  if (std::optional<std::string> folder = RunFolderDialog(parent_)) {
    SetWindowTextA(edit_, UniversalFolderName(*folder).c_str());
  }
}

void TFolderField::SetEnabled(bool enabled) {
  EnableWindow(edit_, enabled ? TRUE : FALSE);
  EnableWindow(button_, enabled ? TRUE : FALSE);
}

std::optional<std::string> TFolderField::RunFolderDialog(HWND owner) {
  // The dialog's tree lives on COM; an apartment another part of the thread opened is reused.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // No "insert a disk" boxes while the user browses empty drives.
  const UINT error_mode = SetErrorMode(SEM_FAILCRITICALERRORS);

  char display_name[MAX_PATH] = {};
  BROWSEINFOA browse{};
  browse.hwndOwner = owner;
  browse.pidlRoot = nullptr;  // the whole shell namespace, the desktop at its top
  browse.pszDisplayName = display_name;
  browse.lpszTitle = "";
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  browse.lpfn = &BrowseCallback;
  LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);

  std::optional<std::string> result;
  if (chosen != nullptr) {
    char path[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListA(chosen, path)) result = TrimBlanks(path);
    CoTaskMemFree(chosen);
  }
  SetErrorMode(error_mode);
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

void TFolderField::DrawButton(const DRAWITEMSTRUCT& item) const {
  RECT rect = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  if (!DrawThemedFace(item.hwndItem, item.hDC, rect, pushed, disabled)) {
    DrawFrameControl(item.hDC, &rect, DFC_BUTTON,
                     DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
  }
  const int shift = std::max(1, dpi_ / kLayoutDpi);
  if (pushed) OffsetRect(&rect, shift, shift);
  DrawFolder(item.hDC, rect, dpi_, disabled);
  // Reached with Tab, the button shows that it has the focus.
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = item.rcItem;
    InflateRect(&focus, -2 * shift, -2 * shift);
    DrawFocusRect(item.hDC, &focus);
  }
}

}  // namespace zered
