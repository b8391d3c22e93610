#include "win32/progress_bar.h"

#include <algorithm>
#include <string>

#include "run/progress_figures.h"
#include "win32/dpi.h"

namespace zered {

namespace {

const char kClassName[] = "TsuiProgressBar";
constexpr COLORREF kBorderColor = RGB(127, 127, 127);
constexpr COLORREF kColor = RGB(231, 231, 231);
constexpr COLORREF kCaptionColor = RGB(0, 0, 0);

void RegisterBarClass(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // No background brush: the bar paints every pixel itself, nothing is erased first.
    window_class.lpszClassName = kClassName;
    return RegisterClassExA(&window_class) != 0;
  }();
  (void)registered;
}

// The fill picture, `width` x `height` pixels, as a top-down 32-bit bitmap.
HBITMAP CreateFillPicture(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y < height; ++y) {
    const TRgb row = GradientRow(kGlossyBlue, y, height);
    const uint32_t pixel = (uint32_t{row.red} << 16) | (uint32_t{row.green} << 8) | row.blue;
    for (int x = 0; x < width; ++x) pixels[y * width + x] = pixel;
  }
  return bitmap;
}

// The caption's font at `dpi`. At 96 dpi the caption is drawn, as it always was, in the
// off-screen image's default font, the system font 16 pixels high. That font does not follow
// the window: it is made for the system's DPI, not the monitor's, and Wine only makes it taller
// at a higher DPI, not wider. At any other DPI the caption gets a font of its own: the default
// font's face where it is scalable (Tahoma where it is a bitmap font), its weight, 16 pixels
// scaled to the DPI, and the face's own width at that height.
HFONT CreateCaptionFont(int dpi) {
  if (dpi == kLayoutDpi) return nullptr;
  LOGFONTA font{};
  GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old_font = SelectObject(screen, GetStockObject(SYSTEM_FONT));
  TEXTMETRICA metrics{};
  const bool scalable =
      GetTextMetricsA(screen, &metrics) && (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
  if (scalable) GetTextFaceA(screen, LF_FACESIZE, font.lfFaceName);
  SelectObject(screen, old_font);
  ReleaseDC(nullptr, screen);
  if (!scalable) lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
  font.lfHeight = ScaleToDpi(16, dpi);
  font.lfWidth = 0;
  font.lfOutPrecision = OUT_TT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  return CreateFontIndirectA(&font);
}

}  // namespace

TProgressBar::TProgressBar()
    : picture_(CreateFillPicture(kFillPictureWidth, kFillPictureHeight)),
      picture_width_(kFillPictureWidth),
      picture_height_(kFillPictureHeight) {}

TProgressBar::~TProgressBar() {
  if (window_ != nullptr) DestroyWindow(window_);
  ReleaseImage();
  if (picture_ != nullptr) DeleteObject(picture_);
  if (caption_font_ != nullptr) DeleteObject(caption_font_);
}

void TProgressBar::Create(HWND parent, int left, int top, int width, int height) {
  RegisterBarClass(&TProgressBar::WindowProc);
  window_ = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE, left, top, width, height,
                            parent, nullptr, GetModuleHandleA(nullptr), this);
  RECT client{};
  if (window_ != nullptr && GetClientRect(window_, &client)) {
    width_ = client.right;
    height_ = client.bottom;
  }
}

LRESULT CALLBACK TProgressBar::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* bar = reinterpret_cast<TProgressBar*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything; an erase first would flicker
    case WM_SIZE:
      if (bar != nullptr) {
        bar->width_ = LOWORD(lparam);
        bar->height_ = HIWORD(lparam);
        bar->ReleaseImage();
      }
      break;
    case WM_PAINT:
      if (bar != nullptr) {
        bar->OnPaint();
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void TProgressBar::SetMin(int32_t min) {
  min_ = min;
  RangeChanged();
}

void TProgressBar::SetMax(int32_t max) {
  max_ = max;
  RangeChanged();
}

void TProgressBar::SetPosition(int32_t position) {
  position_ = position;
  RangeChanged();
}

void TProgressBar::SetVisible(bool visible) {
  if (window_ != nullptr) ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
}

void TProgressBar::SetDpi(int dpi) {
  if (dpi != dpi_) {
    // The picture and the font are selected into the image's device contexts.
    ReleaseImage();
    dpi_ = dpi;
    const int width = ScaleToDpi(kFillPictureWidth, dpi);
    const int height = ScaleToDpi(kFillPictureHeight, dpi);
    if (HBITMAP picture = CreateFillPicture(width, height)) {
      if (picture_ != nullptr) DeleteObject(picture_);
      picture_ = picture;
      picture_width_ = width;
      picture_height_ = height;
    }
    if (caption_font_ != nullptr) DeleteObject(caption_font_);
    caption_font_ = CreateCaptionFont(dpi);
  }
  if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
}

int TProgressBar::FrameWidth() const { return std::max(1, dpi_ / kLayoutDpi); }

TProgressBar::Appearance TProgressBar::CurrentAppearance() const {
  return {PercentDone(min_, max_, position_),
          FilledExtent(min_, max_, position_, width_ - FrameWidth())};
}

void TProgressBar::RangeChanged() {
  if (window_ == nullptr) return;
  if (ever_painted_ && CurrentAppearance() == painted_) return;
  if (!IsWindowVisible(window_)) return;  // painted in full when shown
  // Drawn at once on the bar's device context: an invalidation and its WM_PAINT would ask the
  // window system for an update region, the caret and a visible region on every paint.
  HDC dc = GetDC(window_);
  if (dc == nullptr) return;
  Paint(dc);
  ReleaseDC(window_, dc);
}

void TProgressBar::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  Paint(dc);
  EndPaint(window_, &paint);
}

void TProgressBar::Paint(HDC target) {
  Render(target);
  painted_ = CurrentAppearance();
  ever_painted_ = true;
  ++paint_count_;
}

bool TProgressBar::PrepareImage(HDC target) {
  if (image_ != nullptr) return true;
  if (width_ <= 0 || height_ <= 0) return false;
  image_ = CreateCompatibleDC(target);
  image_bitmap_ = CreateCompatibleBitmap(target, width_, height_);
  picture_dc_ = CreateCompatibleDC(target);
  color_brush_ = CreateSolidBrush(kColor);
  border_brush_ = CreateSolidBrush(kBorderColor);
  if (image_ == nullptr || image_bitmap_ == nullptr || picture_dc_ == nullptr ||
      color_brush_ == nullptr || border_brush_ == nullptr) {
    ReleaseImage();
    return false;
  }
  image_old_bitmap_ = SelectObject(image_, image_bitmap_);
  if (picture_ != nullptr) picture_old_bitmap_ = SelectObject(picture_dc_, picture_);
  // At 96 dpi the off-screen image's own default font, as the bar has always drawn its caption.
  if (caption_font_ != nullptr) SelectObject(image_, caption_font_);
  SetStretchBltMode(image_, COLORONCOLOR);
  SetBkMode(image_, TRANSPARENT);
  SetTextColor(image_, kCaptionColor);
  return true;
}

void TProgressBar::ReleaseImage() {
  if (picture_dc_ != nullptr) {
    if (picture_old_bitmap_ != nullptr) SelectObject(picture_dc_, picture_old_bitmap_);
    DeleteDC(picture_dc_);
  }
  // Deleting the device context lets go of the font and the bitmap selected into it.
  if (image_ != nullptr) {
    if (image_old_bitmap_ != nullptr) SelectObject(image_, image_old_bitmap_);
    DeleteDC(image_);
  }
  if (image_bitmap_ != nullptr) DeleteObject(image_bitmap_);
  if (color_brush_ != nullptr) DeleteObject(color_brush_);
  if (border_brush_ != nullptr) DeleteObject(border_brush_);
  image_ = nullptr;
  image_bitmap_ = nullptr;
  image_old_bitmap_ = nullptr;
  picture_dc_ = nullptr;
  picture_old_bitmap_ = nullptr;
  color_brush_ = nullptr;
  border_brush_ = nullptr;
}

void TProgressBar::Render(HDC target) {
  if (!PrepareImage(target)) return;
  const int width = width_;
  const int height = height_;

  // Everything inside a frame `edge` pixels wide; at 96 dpi one pixel.
  const int edge = FrameWidth();
  int x = FilledExtent(min_, max_, position_, width - edge);
  if (x < edge) x = edge;
  if (picture_ != nullptr && x > edge && height > 2 * edge) {
    StretchBlt(image_, edge, edge, x - edge, height - 2 * edge, picture_dc_, 0, 0, picture_width_,
               picture_height_, SRCCOPY);
  }
  if (width - edge > x && height - edge > edge) {
    const RECT rest{x, edge, width - edge, height - edge};
    FillRect(image_, &rest, color_brush_);
  }

  const std::string caption = std::to_string(PercentDone(min_, max_, position_)) + "%";
  SIZE extent{};
  GetTextExtentPoint32A(image_, caption.data(), static_cast<int>(caption.size()), &extent);
  TextOutA(image_, (width - extent.cx) / 2, (height - extent.cy) / 2, caption.data(),
           static_cast<int>(caption.size()));

  for (int ring = 0; ring < edge; ++ring) {
    const RECT frame{ring, ring, width - ring, height - ring};
    FrameRect(image_, &frame, border_brush_);
  }

  BitBlt(target, 0, 0, width, height, image_, 0, 0, SRCCOPY);
}

}  // namespace zered
