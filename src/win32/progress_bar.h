#pragma once

#include <windows.h>

#include <cstdint>

namespace zered {

// The main window's progress bar drawn with GDI: a one-pixel grey frame, the glossy blue fill
// picture stretched over the filled part, light grey beyond it, and the percentage caption in
// black in the middle. Min, Max and Position are stored exactly as set, in any order. Each
// setter repaints before it returns when what the bar shows changes (caption, filled length),
// and only then; a paint draws into an off-screen bitmap and copies it to the screen in one go.
// A setter that changes nothing visible costs no call of the window system: a run sets the
// position once per record. The repaint of a setter draws on the bar's own device context at
// once; WM_PAINT draws what was uncovered. The off-screen bitmap and the GDI objects of a paint
// are made once for the bar's size and DPI and kept.
// Drawn for 96 dpi until SetDpi says otherwise: then the frame, the picture and the caption's
// font are drawn at that DPI (the frame a whole number of pixels: one up to 191 dpi, two from 192).
class TProgressBar {
 public:
  TProgressBar();
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  // Creates the bar's window, a child of `parent`, at the given client rectangle in pixels.
  void Create(HWND parent, int left, int top, int width, int height);
  HWND Handle() const { return window_; }

  int32_t Min() const { return min_; }
  void SetMin(int32_t min);
  int32_t Max() const { return max_; }
  void SetMax(int32_t max);
  int32_t Position() const { return position_; }
  void SetPosition(int32_t position);
  void SetVisible(bool visible);
  // Draws the bar for a window at `dpi` from now on, and repaints it whole.
  void SetDpi(int dpi);

  // How many times the bar has been painted (tests count the repaints).
  int PaintCount() const { return paint_count_; }

 private:
  // What the screen shows; a setter repaints only when it changes.
  struct Appearance {
    int64_t percent = 0;
    int extent = 0;
    bool operator==(const Appearance&) const = default;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  Appearance CurrentAppearance() const;
  int FrameWidth() const;
  void RangeChanged();
  void OnPaint();
  // Draws the bar on `target`, the bar's own device context, and counts the paint.
  void Paint(HDC target);
  // The off-screen bitmap and the paint's GDI objects for the bar's size, made when missing.
  bool PrepareImage(HDC target);
  void ReleaseImage();
  void Render(HDC target);

  HWND window_ = nullptr;
  // The client area's size, kept from WM_SIZE.
  int width_ = 0;
  int height_ = 0;
  // The off-screen image (null until the first paint, dropped when the size or DPI changes)
  // and what a paint draws with.
  HDC image_ = nullptr;
  HBITMAP image_bitmap_ = nullptr;
  HGDIOBJ image_old_bitmap_ = nullptr;
  HDC picture_dc_ = nullptr;
  HGDIOBJ picture_old_bitmap_ = nullptr;
  HBRUSH color_brush_ = nullptr;
  HBRUSH border_brush_ = nullptr;
  HBITMAP picture_ = nullptr;  // the fill picture: 13 x 10 at 96 dpi, scaled with the DPI
  int picture_width_ = 0;
  int picture_height_ = 0;
  // The caption's font at a DPI other than 96; at 96 the off-screen image's own default font.
  HFONT caption_font_ = nullptr;
  int dpi_ = 96;
  int32_t min_ = 0;
  int32_t max_ = 100;
  int32_t position_ = 50;
  Appearance painted_;
  bool ever_painted_ = false;
  int paint_count_ = 0;
};

}  // namespace zered
