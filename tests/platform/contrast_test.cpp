// Colours over the picture layer: frames, marks and the cursor keep their palette colours on the
// plain background and get enough contrast over a picture background that would hide them.
#include "platform/contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/png_rgb.h"

namespace farnwerk::platform {
namespace {

uint32_t R(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t G(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t B(uint32_t c) { return c & 0xFF; }

TEST(Contrast, RatioOfBlackAndWhiteAndOfEqualColours) {
  EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(0x123456, 0x123456), 1.0, 1e-12);
}

// The built-in table's frame colours: 63 black, 69 red-orange, 185 blue; palette 0 white.
constexpr uint32_t Weiss = 0xFFFFFF, Schwarz = 0x000000, Rot = 0xFF2400, Blau = 0x002CFF;

TEST(Contrast, FrameColoursOverPictureBackgrounds) {
  struct Case {
    const char* was;
    uint32_t farbe, hintergrund;
    uint32_t erwartet;  // 1: any colour of enough contrast
  };
  const std::vector<Case> faelle = {
      {"black on the default background", Schwarz, Weiss, Schwarz},
      {"red on the default background", Rot, Weiss, Rot},
      {"blue on the default background", Blau, Weiss, Blau},
      {"black on black turns white", Schwarz, Schwarz, Weiss},
      {"black on a mid-grey reads well", Schwarz, 0x808080, Schwarz},
      {"red on black reads well", Rot, Schwarz, Rot},
      {"navy on black: its lightness mirrored", 0x000080, Schwarz, 0x7F7FFF},
      {"blue on mid-grey", Blau, 0x808080, 1},
      {"red on red", Rot, 0xFF2000, 1},
      {"black on navy", Schwarz, 0x000050, 1},
  };
  for (const Case& f : faelle) {
    SCOPED_TRACE(f.was);
    const uint32_t c = ColourOverPicture(f.farbe, f.hintergrund, Weiss);
    if (f.erwartet != 1) {
      EXPECT_EQ(c, f.erwartet);
    } else {
      EXPECT_GE(ContrastRatio(c, f.hintergrund), MinLineContrast);
    }
  }
  // Blue stays blue and red stays red where they must move.
  const uint32_t blau = ColourOverPicture(Blau, 0x808080, Weiss);
  EXPECT_GT(B(blau), 2 * std::max(R(blau), G(blau)));
  const uint32_t rot = ColourOverPicture(Rot, 0xFF2000, Weiss);
  EXPECT_GT(R(rot), 2 * std::max(G(rot), B(rot)));
  // A colour the user chose low in contrast to the plain background is left as chosen where the
  // picture is no worse.
  EXPECT_EQ(ColourOverPicture(0xC8C8C8, 0xFFFFFF, 0xF0F0F0), 0xC8C8C8u);
}

// Over a grid of backgrounds: a colour is either unchanged because it reads well enough (or no
// worse than on the plain work area), or it is moved to where it reads well.
TEST(Contrast, EveryColourEndsReadableOrUnchangedForAReason) {
  const std::vector<uint32_t> farben = {Schwarz, Weiss, Rot, Blau, 0x828282, 0x00FF00, 0x800080, 0xFFFF00};
  for (uint32_t r = 0; r <= 255; r += 51)
    for (uint32_t g = 0; g <= 255; g += 51)
      for (uint32_t b = 0; b <= 255; b += 51) {
        const uint32_t hg = (r << 16) | (g << 8) | b;
        for (uint32_t f : farben) {
          const uint32_t c = ColourOverPicture(f, hg, Weiss);
          if (c == f) {
            EXPECT_TRUE(ContrastRatio(f, hg) >= MinLineContrast || ContrastRatio(f, hg) >= ContrastRatio(f, Weiss))
                << std::hex << f << " on " << hg;
          } else {
            EXPECT_GE(ContrastRatio(c, hg), MinLineContrast) << std::hex << f << " on " << hg;
          }
        }
      }
}

class LayerContrast : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphics();
    SetRGBPalette(0, 63, 63, 63);  // the plain work area: white
    SetRGBPalette(1, 0, 0, 0);     // frames: black
    SetRGBPalette(2, 48, 48, 48);  // a window's fill: light grey
  }
  void TearDown() override { ResetGraphics(); }

  // A uniform picture of colour c over (10, 10) .. (69, 49).
  static void Picture(uint32_t c) {
    std::vector<uint8_t> rgb(60 * 40 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = static_cast<uint8_t>(R(c));
      rgb[i + 1] = static_cast<uint8_t>(G(c));
      rgb[i + 2] = static_cast<uint8_t>(B(c));
    }
    PictureLayerShow(10, 10, 60, 40, rgb.data(), c);
  }

  // A frame line, a mark and a filled 8 x 8 block (the inside of a window or of the cursor).
  static void Draw() {
    SetColor(1);
    Line(5, 20, 80, 20);  // starts and ends outside the layer
    Circle(40, 35, 2);
    SetFillStyle(SolidFill, 1);
    Bar(50, 25, 57, 32);
  }
};

TEST_F(LayerContrast, FramesOnABlackPictureShowWhiteAndTheInsideOfBlocksStays) {
  Draw();
  Picture(0x000000);
  EXPECT_EQ(ShownArgb(30, 20), 0xFFFFFFFFu);  // the line over the picture
  EXPECT_EQ(ShownArgb(5, 20), PaletteArgb(1));  // outside the layer: as drawn
  EXPECT_EQ(ShownArgb(42, 35), 0xFFFFFFFFu);  // the mark
  EXPECT_EQ(ShownArgb(50, 28), 0xFFFFFFFFu);  // the block's edge beside the picture
  EXPECT_EQ(ShownArgb(53, 28), PaletteArgb(1));  // its inside
  EXPECT_EQ(ShownArgb(30, 30), 0xFF000000u);  // the picture itself
  PictureLayerOff();
  EXPECT_EQ(ShownArgb(30, 20), PaletteArgb(1));
}

TEST_F(LayerContrast, OnThePlainBackgroundEveryPixelShowsItsPaletteColourOrThePicture) {
  Draw();
  SetFillStyle(SolidFill, 2);
  Bar(20, 40, 30, 45);
  Picture(PaletteArgb(0) & 0xFFFFFF);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) EXPECT_EQ(ShownArgb(x, y), PaletteArgb(GetPixel(x, y))) << x << "," << y;
}

// The headless dump composes as the window does, pixel for pixel.
TEST_F(LayerContrast, ShownScreenDumpIsTheComposedScreen) {
  Draw();
  Picture(0x000000);
  const std::string datei = test::TestOutputDir() + "/schicht_kontrast.png";
  ASSERT_TRUE(WriteShownScreenPng(datei));
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPngRgb(datei, w, h, rgb));
  ASSERT_EQ(w, ScreenWidth);
  ASSERT_EQ(h, ScreenHeight);
  std::vector<uint32_t> argb(static_cast<size_t>(ScreenWidth) * ScreenHeight);
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = PaletteArgb(ScreenPixels()[i]);
  ApplyPictureLayer(argb.data(), ScreenWidth);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 90; ++x) {
      const size_t i = static_cast<size_t>(y) * ScreenWidth + x;
      const uint32_t datei_argb = 0xFF000000u | (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
      ASSERT_EQ(datei_argb, ShownArgb(x, y)) << x << "," << y;
      ASSERT_EQ(argb[i], ShownArgb(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace farnwerk::platform
