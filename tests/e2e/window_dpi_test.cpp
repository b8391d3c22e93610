// The Windows program's window under Wine at 96, 144 and 192 dpi (Wine's DPI set through the
// registry value LogPixels, as a user's display setting sets it on Windows): read from outside by
// the window probe, which lists the window's controls, presses the Send button and copies the
// client area from the screen. What a person would check: the window and its controls grow with
// the DPI, nothing is cut off, and the text is drawn at the new size, not stretched. The run the
// probe starts reads the tables and fails at the connect (no client library in the program
// folder), which leaves the longest caption, "odesílám na server", on the button.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/folder_contents.h"
#include "support/program_folder.h"
#include "support/wine_program.h"

namespace zered {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::kWine;
using test::WindowsPath;

const fs::path kWindowsBuild = ZERED_WINDOWS_BUILD;
// A Wine prefix of its own, so that its DPI never reaches the other tests under Wine.
const fs::path kPrefix = kWindowsBuild / "wine-dpi";

std::vector<std::string> WineEnvironment() { return test::WineEnvironment(kPrefix); }

// Runs a Windows console program to its end; its standard output.
std::string RunWine(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kWine);
  test::ChildProcess process(arguments, WineEnvironment());
  std::string output;
  while (std::optional<std::string> line = process.ReadOutputLine(120s)) {
    if (!line->empty() && line->back() == '\r') line->pop_back();
    output += *line + "\n";
  }
  const auto status = process.Wait(60s);
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << arguments[1] << " " << (arguments.size() > 2 ? arguments[2] : "");
  return output;
}

void StopWine() { test::StopWine(WineEnvironment(), 60s); }

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
  bool Empty() const { return right <= left || bottom <= top; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// A 24-bit BMP file as the probe writes it.
class Picture {
 public:
  explicit Picture(const fs::path& file) : bytes_(test::ReadFileBytes(file)) {
    if (bytes_.size() < 54 || bytes_.compare(0, 2, "BM") != 0) return;
    offset_ = Read32(10);
    width_ = static_cast<int>(Read32(18));
    height_ = static_cast<int>(Read32(22));
    if (Read16(28) != 24 || width_ <= 0 || height_ <= 0) width_ = height_ = 0;
    stride_ = (static_cast<size_t>(width_) * 3 + 3) & ~size_t{3};
    if (offset_ + stride_ * static_cast<size_t>(height_) > bytes_.size()) width_ = height_ = 0;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Red, green and blue of the pixel at (x, y), y = 0 at the top.
  uint32_t At(int x, int y) const {
    const size_t at = offset_ + static_cast<size_t>(height_ - 1 - y) * stride_ + 3 * size_t(x);
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes_[at + i]); };
    return (uint32_t{byte(2)} << 16) | (uint32_t{byte(1)} << 8) | byte(0);
  }
  static int Lightness(uint32_t rgb) {
    return (299 * int(rgb >> 16) + 587 * int((rgb >> 8) & 255) + 114 * int(rgb & 255)) / 1000;
  }

  // The smallest box around the pixels inside `area` that `wanted` picks.
  template <typename Wanted>
  Box Around(const Box& area, Wanted wanted) const {
    Box found{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (!wanted(At(x, y))) continue;
        found.left = std::min(found.left, x);
        found.top = std::min(found.top, y);
        found.right = std::max(found.right, x + 1);
        found.bottom = std::max(found.bottom, y + 1);
      }
    }
    return found;
  }

 private:
  uint32_t Read32(size_t at) const {
    uint32_t value = 0;
    std::memcpy(&value, bytes_.data() + at, sizeof value);
    return value;
  }
  uint16_t Read16(size_t at) const {
    uint16_t value = 0;
    std::memcpy(&value, bytes_.data() + at, sizeof value);
    return value;
  }

  std::string bytes_;
  size_t offset_ = 0, stride_ = 0;
  int width_ = 0, height_ = 0;
};

// Black caption text: darker than anything else the controls draw, the bar's dark blue
// included.
bool Ink(uint32_t rgb) { return Picture::Lightness(rgb) < 60; }
// The browse button's folder, its yellow and its brown outline: far more red than blue, which
// nothing else in the button is.
bool Folder(uint32_t rgb) { return int(rgb >> 16) - int(rgb & 255) > 80; }

Box Shrunk(const Box& box, int by) {
  return {box.left + by, box.top + by, box.right - by, box.bottom - by};
}

// What the probe and the pictures tell of the window at one DPI.
struct Seen {
  int dpi = 0;
  Box send_text, bar_text, folder;
};

class WindowDpiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::WindowsProgramBuilt(kWindowsBuild));
    root_ = test::MakeTestRoot("zered_dpi_");
    ASSERT_FALSE(root_.empty());
    // No client library: the run fails at the connect.
    const test::ProgramFolder folder = test::WindowsProgramFolder(root_, "data");
    test::InstallWindowsProgram(kWindowsBuild, folder.Bin(), false);
    folder.UseTables("receivables");
  }

  void TearDown() override {
    StopWine();
    fs::remove_all(root_);
  }

  // Wine's DPI and its visual style, for the programs started after it.
  static void SetWineDisplay(int dpi, bool visual_styles) {
    StopWine();
    RunWine({"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
             "/d", std::to_string(dpi), "/f"});
    RunWine({"reg", "add", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", "/v",
             "ThemeActive", "/t", "REG_SZ", "/d", visual_styles ? "1" : "0", "/f"});
    StopWine();
  }

  // Starts zered.exe with Wine's DPI at `dpi`, with or without visual styles, and looks at its
  // window from outside.
  Seen Look(int dpi, bool visual_styles = true) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi" + (visual_styles ? "" : ", classic look"));
    const auto scaled = [dpi](int pixels) { return (pixels * dpi + 48) / 96; };
    Seen seen{dpi, {}, {}, {}};
    SetWineDisplay(dpi, visual_styles);
    test::ChildProcess program({kWine, (root_ / "bin/zered.exe").string()}, WineEnvironment());
    const std::string probe = (kWindowsBuild / "tests/win32/window_probe.exe").string();

    // The window, its DPI and its controls.
    std::map<std::string, Box> controls;
    int window_dpi = 0;
    Box client;
    std::istringstream layout(RunWine({probe, "layout", "90"}));
    for (std::string word; layout >> word;) {
      if (word == "dpi") layout >> window_dpi;
      if (word == "client") layout >> client.right >> client.bottom;
      if (word == "control") {
        std::string name, id;
        Box box;
        layout >> name >> id >> box.left >> box.top >> box.right >> box.bottom;
        controls[name + " " + id] = box;
      }
    }
    EXPECT_EQ(window_dpi, dpi);
    EXPECT_EQ(client.Width(), scaled(507));
    EXPECT_EQ(client.Height(), scaled(100));
    const Box send = controls["Button 102"];
    const Box browse = controls["Button 101"];
    const Box bar = controls["TsuiProgressBar 0"];
    const Box edit = controls["Edit 0"];
    EXPECT_EQ(send.left, scaled(365));
    EXPECT_EQ(send.Width(), scaled(129));
    EXPECT_EQ(send.Height(), scaled(39));
    EXPECT_EQ(bar.Width(), scaled(486));
    EXPECT_EQ(bar.Height(), scaled(20));
    EXPECT_EQ(edit.Width(), scaled(343));
    EXPECT_EQ(browse.Width(), scaled(18));
    for (const auto& [name, box] : controls) {
      EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= client.right &&
                  box.bottom <= client.bottom)
          << name << " lies outside the client area";
    }

    const fs::path idle = root_ / ("idle-" + std::to_string(dpi) + ".bmp");
    RunWine({probe, "shot", WindowsPath(idle)});
    const Picture idle_picture(idle);
    EXPECT_EQ(idle_picture.Width(), client.Width());
    EXPECT_EQ(idle_picture.Height(), client.Height());
    if (idle_picture.Width() == client.Width() && idle_picture.Height() == client.Height()) {
      seen.send_text = idle_picture.Around(Shrunk(send, 2), Ink);
      seen.bar_text = idle_picture.Around(Shrunk(bar, 1), Ink);
      seen.folder = idle_picture.Around(browse, Folder);
      // The folder fills the button as at 96 dpi: 13 pixels wide there.
      EXPECT_NEAR(seen.folder.Width(), scaled(13), 2);
      // The bar's frame, one pixel at 96 dpi, is a whole number of pixels as wide as the DPI
      // allows: grey from the right edge inwards, on the part that is not filled.
      int frame = 0;
      while (frame < bar.Width() / 2 &&
             idle_picture.At(bar.right - 1 - frame, (bar.top + bar.bottom) / 2) == 0x7F7F7F) {
        ++frame;
      }
      EXPECT_EQ(frame, std::max(1, dpi / 96));
    }

    // The longest caption a run shows: not cut off, with room to spare on every side.
    RunWine({probe, "press"});
    RunWine({probe, "box", "90"});
    // The run got past the caption: it wrote the load script before it failed.
    EXPECT_TRUE(fs::exists(root_ / "bin/sa.txt"));
    const fs::path busy = root_ / ("busy-" + std::to_string(dpi) + ".bmp");
    RunWine({probe, "shot", WindowsPath(busy)});
    const Picture busy_picture(busy);
    if (busy_picture.Width() == client.Width() && busy_picture.Height() == client.Height()) {
      const Box text = busy_picture.Around(Shrunk(send, 2), Ink);
      EXPECT_FALSE(text.Empty()) << "no caption";
      EXPECT_GE(text.left - send.left, scaled(6)) << "cut off at the left";
      EXPECT_GE(send.right - text.right, scaled(6)) << "cut off at the right";
      EXPECT_GE(text.top - send.top, scaled(3)) << "cut off at the top";
      EXPECT_GE(send.bottom - text.bottom, scaled(3)) << "cut off at the bottom";
    }

    RunWine({probe, "close", "10"});
    EXPECT_TRUE(program.Wait(60s).has_value()) << "the window did not close";
    return seen;
  }

  fs::path root_;
};

// Text drawn at the new size keeps its shape: its height grows with the DPI and its width with
// its height. A font only made taller (as Wine does with the system font) or a picture of the
// 96 dpi window stretched would show in one of them.
void ExpectSameShape(const Box& at96, const Box& box, int dpi, const char* what) {
  SCOPED_TRACE(std::string(what) + " at " + std::to_string(dpi) + " dpi");
  ASSERT_FALSE(at96.Empty());
  ASSERT_FALSE(box.Empty());
  const double scale = dpi / 96.0;
  const double height = box.Height() / (at96.Height() * scale);
  EXPECT_TRUE(height > 0.8 && height < 1.25)
      << box.Height() << " pixels high, " << at96.Height() << " at 96 dpi";
  const double shape =
      (double(box.Width()) / box.Height()) / (double(at96.Width()) / at96.Height());
  EXPECT_TRUE(shape > 0.8 && shape < 1.25)
      << box.Width() << " x " << box.Height() << ", " << at96.Width() << " x " << at96.Height()
      << " at 96 dpi";
}

TEST_F(WindowDpiTest, WindowGrowsWithTheDpiUnclippedAndSharp) {
  const Seen at96 = Look(96);
  for (const int dpi : {144, 192}) {
    const Seen seen = Look(dpi);
    ExpectSameShape(at96.send_text, seen.send_text, dpi, "\"Odeslat\"");
    ExpectSameShape(at96.bar_text, seen.bar_text, dpi, "the bar's \"50%\"");
  }
}

// Without visual styles (the classic look, a session that has them off) the buttons draw
// otherwise: Wine's push button then ignores BS_MULTILINE's wrapping, which Windows documents,
// so the window breaks a long caption itself.
TEST_F(WindowDpiTest, ClassicLookKeepsTheCaptionWholeAndTheFolderScaled) { Look(144, false); }

// Wine draws a window's frame itself only in a desktop of its own (without one the X window
// manager would, and there is none here). There the caption shows the program's icon: the
// folder's yellow beside the drum's blue, which Wine's icon for programs without one of their
// own lacks.
TEST_F(WindowDpiTest, CaptionShowsTheProgramsIcon) {
  SetWineDisplay(144, true);
  test::ChildProcess program(
      {kWine, "explorer", "/desktop=zered,1200x600", (root_ / "bin/zered.exe").string()},
      WineEnvironment());
  const std::string probe = (kWindowsBuild / "tests/win32/window_probe.exe").string();
  std::istringstream layout(RunWine({probe, "--desktop", "zered", "layout", "90"}));
  int client_height = 0;
  for (std::string word; layout >> word;) {
    if (word == "client") layout >> client_height >> client_height;
  }
  const fs::path shot = root_ / "frame.bmp";
  RunWine({probe, "--desktop", "zered", "frame", WindowsPath(shot)});
  const Picture picture(shot);
  const int caption = picture.Height() - client_height;
  ASSERT_GT(caption, 10) << "no caption drawn";
  int folder = 0;
  int drum = 0;
  for (int y = 0; y < caption; ++y) {
    for (int x = 0; x < 2 * caption && x < picture.Width(); ++x) {
      const uint32_t rgb = picture.At(x, y);
      if (Folder(rgb)) ++folder;
      if ((rgb & 255) > 150 && int(rgb & 255) - int(rgb >> 16) > 80) ++drum;
    }
  }
  EXPECT_GE(folder, 10);
  EXPECT_GE(drum, 10);
  RunWine({probe, "--desktop", "zered", "close", "10"});
}

}  // namespace
}  // namespace zered
