#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "run/export_run.h"
#include "run/folder_field_component.h"
#include "run/run_window.h"
#include "settings/form_storage.h"
#include "settings/form_storage_owner.h"
#include "win32/folder_field.h"
#include "win32/progress_bar.h"

namespace zered {

// The main window on Windows, "Zered - Ostrun": the folder field, the progress bar and the Send
// button, laid out for 96 dpi and scaled to the DPI of the window's monitor (laid out anew when
// it moves to a monitor of another DPI), and a thin front end of the export run. The window
// procedure only routes each message to a handler; the run performs every step. The window's state
// lives in this object, reached through GWLP_USERDATA.
//
// Keyboard: Tab and Shift+Tab go round the folder field, its browse button and the Send button;
// the control that had the focus gets it back when the window becomes active again (after
// Alt+Tab, a message box, the folder dialog). In the automatic mode the run starts at the first
// activation, or kActivationWait after the window was shown when none has come.
class TMainWindow : public IRunWindow, public IFormStorageOwner {
 public:
  // `arguments`: the command-line arguments after the program name.
  explicit TMainWindow(std::vector<std::string> arguments);
  ~TMainWindow() override;
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  // Creates the window and its controls, restores the folder field from the window settings
  // file and shows the window centred. False when the window cannot be created.
  bool Create(int show_command);
  // Runs the message loop until the window has closed; returns the exit code.
  int RunMessageLoop();
  // The window, once created; null after it has been destroyed.
  HWND Handle() const { return window_; }

  // IRunWindow
  void SetSendCaption(std::string_view caption) override;
  void ProcessMessages() override;
  void SetProgressVisible(bool visible) override;
  void SetProgressMax(int max) override;
  void SetProgressPosition(int position) override;
  std::string FolderPath() const override;
  void SetFolderPath(const std::string& path) override;
  void SetFolderFieldEnabled(bool enabled) override;
  void ShowMessage(std::string_view title, std::string_view text, MessageIcon icon) override;
  bool BoxesCanBeSeen() const override { return boxes_visible_; }
  void CloseWindow() override;

  // IFormStorageOwner
  std::string ClassName() const override { return "TForm1"; }
  IStoredComponent* FindComponent(std::string_view name) override;
  void ShowException(const std::exception& error) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCreate();
  void OnCommand(WPARAM wparam);
  // True when it has placed the keyboard focus itself.
  bool OnActivate(WPARAM wparam);
  void OnActivationTimer();
  // Gives the focus to the control that had it last, or to the first one that takes input.
  void RestoreFocus();
  // Moves the focus for a Tab key of `message`; false for any other message.
  bool TabKey(const MSG& message);
  // Hands a message from the queue to the keyboard handling and then to its window.
  void Dispatch(MSG& message);
  void OnClose();
  void OnDestroy();
  bool OnSetCursor();
  void OnDpiChanged(WPARAM wparam, LPARAM lparam);
  bool OnGetDpiScaledSize(WPARAM wparam, LPARAM lparam) const;
  // Fonts, controls and icons for the window's DPI `dpi_`.
  void LayOut();
  void SetIcons();
  // Shows `send_caption_` on the Send button, broken into lines where it is too wide.
  void ShowSendCaption();
  // `pixels` at 96 dpi, scaled to the window's DPI.
  int Scale(int pixels) const;

  HWND window_ = nullptr;
  HWND button3_ = nullptr;
  HFONT font_ = nullptr;
  HFONT button_font_ = nullptr;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  std::wstring send_caption_ = L"Odeslat";
  int dpi_ = 96;
  TFolderField LMDBrowseEdit1;
  TProgressBar suiProgressBar1;
  TFolderFieldComponent folder_component_{*this};
  // Whether a person sees this window station (boxes can be answered).
  bool boxes_visible_ = true;
  // The control that had the focus when the window was last deactivated.
  HWND focus_ = nullptr;
  // The part of the folder field that had the focus when a run disabled it.
  HWND field_focus_ = nullptr;

 public:
  // Remembers the folder field between starts of the program.
  TFormStorage FormStorage1{*this};
  // The export run that the Send button starts; it owns the non-visual components.
  TExportRun ExportRun;
};

}  // namespace zered
