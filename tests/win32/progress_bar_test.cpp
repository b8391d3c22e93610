// The Windows progress bar as the screen shows it: a setter that changes what the bar shows has
// drawn it when it returns, without the window processing a message; a setter that changes
// nothing visible draws nothing (a run sets the position once per record); a bar made wider is
// drawn whole at its new width. The screen is read back through the bar's device context.
#include "win32/progress_bar.h"

#include <gtest/gtest.h>

namespace zered {
namespace {

constexpr COLORREF kUnfilled = RGB(231, 231, 231);
constexpr COLORREF kBorder = RGB(127, 127, 127);

bool IsFill(COLORREF pixel) {
  // The glossy blue picture: every row far bluer than red.
  return GetBValue(pixel) >= GetRValue(pixel) + 40;
}

class ProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = "ZeredProgressBarTest";
    RegisterClassA(&window_class);
    parent_ = CreateWindowExA(0, "ZeredProgressBarTest", "bar", WS_OVERLAPPED | WS_CAPTION, 40, 40,
                              1040, 140, nullptr, nullptr, window_class.hInstance, nullptr);
    ASSERT_NE(parent_, nullptr) << "no window (is there an X display?)";
    bar_.Create(parent_, 8, 60, 486, 20);
    ASSERT_NE(bar_.Handle(), nullptr);
    ShowWindow(parent_, SW_SHOWNOACTIVATE);
    UpdateWindow(parent_);
    ProcessMessages();
    ASSERT_GT(bar_.PaintCount(), 0) << "the bar was not painted when it was shown";
  }

  void TearDown() override {
    if (parent_ != nullptr) DestroyWindow(parent_);
  }

  static void ProcessMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }

  COLORREF Pixel(int x, int y) const {
    HDC dc = GetDC(bar_.Handle());
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(bar_.Handle(), dc);
    return pixel;
  }

  HWND parent_ = nullptr;
  TProgressBar bar_;
};

TEST_F(ProgressBarTest, AVisibleChangeIsDrawnBeforeTheSetterReturnsAndOnlyThat) {
  bar_.SetMax(100000);
  bar_.SetPosition(0);
  EXPECT_EQ(Pixel(100, 10), kUnfilled);

  const int painted = bar_.PaintCount();
  bar_.SetPosition(50000);  // 50%, filled to x = 242 of 485
  EXPECT_EQ(bar_.PaintCount(), painted + 1);
  EXPECT_TRUE(IsFill(Pixel(100, 10))) << std::hex << Pixel(100, 10);
  EXPECT_TRUE(IsFill(Pixel(200, 4)));
  EXPECT_EQ(Pixel(300, 10), kUnfilled);
  EXPECT_EQ(Pixel(0, 10), kBorder);
  EXPECT_EQ(Pixel(485, 10), kBorder);

  // Neither the caption (50%) nor the filled length (242) changes: nothing is drawn.
  bar_.SetPosition(50001);
  bar_.SetMax(100001);
  EXPECT_EQ(bar_.PaintCount(), painted + 1);

  bar_.SetPosition(75000);  // 75%, filled to x = 363
  EXPECT_EQ(bar_.PaintCount(), painted + 2);
  EXPECT_TRUE(IsFill(Pixel(300, 10)));
  EXPECT_EQ(Pixel(400, 10), kUnfilled);

  // Hidden, the bar draws nothing; shown again, it is drawn whole with what it holds.
  bar_.SetVisible(false);
  bar_.SetPosition(10000);
  EXPECT_EQ(bar_.PaintCount(), painted + 2);
  bar_.SetVisible(true);
  UpdateWindow(parent_);
  ProcessMessages();
  EXPECT_TRUE(IsFill(Pixel(20, 10)));
  EXPECT_EQ(Pixel(100, 10), kUnfilled);
}

TEST_F(ProgressBarTest, ABarMadeWiderIsDrawnWholeAtItsNewWidth) {
  bar_.SetMax(100);
  bar_.SetPosition(0);
  SetWindowPos(bar_.Handle(), nullptr, 0, 0, 972, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  bar_.SetPosition(50);  // filled to x = 485 of 971, the caption around x = 486
  EXPECT_TRUE(IsFill(Pixel(440, 10)));
  EXPECT_EQ(Pixel(700, 10), kUnfilled);
  EXPECT_EQ(Pixel(971, 10), kBorder);

  // Narrower again: the frame is at the new right edge.
  SetWindowPos(bar_.Handle(), nullptr, 0, 0, 200, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  bar_.SetPosition(100);
  EXPECT_TRUE(IsFill(Pixel(190, 10)));
  EXPECT_EQ(Pixel(199, 10), kBorder);
}

}  // namespace
}  // namespace zered
