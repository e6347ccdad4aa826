// The PNG writer: every size, channel count and depth reads back exactly through libpng, across
// the bands it deflates separately, and its text chunks read back too.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_rgb.h"

namespace farnwerk::platform {
namespace {

// A picture with smooth parts, edges and noise, so that every filter gets chosen somewhere;
// distinct values per channel, so a swapped channel shows.
std::vector<uint16_t> Muster(int w, int h, int kanaele) {
  std::vector<uint16_t> v(size_t(w) * h * kanaele);
  uint32_t z = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < kanaele; ++c) {
        z = z * 1664525u + 1013904223u;
        const uint32_t glatt = uint32_t(x * 97 + y * 31 + c * 20000);
        v[(size_t(y) * w + x) * kanaele + c] =
            static_cast<uint16_t>((x / 37 + y / 53) % 3 == 0 ? z >> 16 : (x < w / 2 ? glatt : glatt * 7));
      }
  return v;
}

// Reads any PNG through libpng as 16-bit samples in host order (8-bit ones widened by 257).
bool Lesen16(const std::string& pfad, int& w, int& h, int& kanaele, int& tiefe, std::vector<uint16_t>& out) {
  std::FILE* f = std::fopen(pfad.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  w = int(png_get_image_width(png, info));
  h = int(png_get_image_height(png, info));
  tiefe = png_get_bit_depth(png, info);
  kanaele = png_get_channels(png, info);
  const size_t zeile = png_get_rowbytes(png, info);
  std::vector<uint8_t> roh(zeile * h);
  for (int y = 0; y < h; ++y) png_read_row(png, roh.data() + zeile * y, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  out.resize(size_t(w) * h * kanaele);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = tiefe == 16 ? uint16_t(roh[2 * i] << 8 | roh[2 * i + 1]) : uint16_t(roh[i] * 257);
  return true;
}

class PngSchreiben : public ::testing::Test {
 protected:
  std::string Pfad(const std::string& name) {
    std::filesystem::create_directories("png_test");
    return "png_test/" + name;
  }
};

TEST_F(PngSchreiben, EverySizeChannelsAndDepthReadBackExactly) {
  struct Fall {
    int w, h, kanaele, tiefe;
  };
  // One pixel; odd sizes; and pictures of many bands (each band its own deflate).
  for (const Fall f : {Fall{1, 1, 3, 8}, Fall{7, 3, 4, 8}, Fall{1000, 700, 3, 8}, Fall{333, 2001, 4, 8},
                       Fall{5, 2, 3, 16}, Fall{640, 480, 4, 16}, Fall{1200, 900, 3, 16}}) {
    const std::vector<uint16_t> m = Muster(f.w, f.h, f.kanaele);
    std::vector<uint8_t> m8(m.size());
    for (size_t i = 0; i < m.size(); ++i) m8[i] = static_cast<uint8_t>(m[i] >> 8);
    Png_Bild b;
    b.breite = f.w;
    b.hoehe = f.h;
    b.kanaele = f.kanaele;
    b.tiefe = f.tiefe;
    if (f.tiefe == 8) b.pixel8 = m8.data(); else b.pixel16 = m.data();
    const std::string pfad = Pfad("bild.png");
    std::string fehler;
    ASSERT_TRUE(WritePng(pfad, b, &fehler)) << fehler;
    int w = 0, h = 0, k = 0, t = 0;
    std::vector<uint16_t> zurueck;
    ASSERT_TRUE(Lesen16(pfad, w, h, k, t, zurueck)) << f.w << "x" << f.h;
    EXPECT_EQ(w, f.w);
    EXPECT_EQ(h, f.h);
    EXPECT_EQ(k, f.kanaele);
    EXPECT_EQ(t, f.tiefe);
    size_t falsch = 0;
    for (size_t i = 0; i < m.size(); ++i)
      falsch += zurueck[i] != (f.tiefe == 16 ? m[i] : uint16_t(m8[i] * 257));
    EXPECT_EQ(falsch, 0u) << f.w << "x" << f.h << " " << f.kanaele << " " << f.tiefe;
  }
}

TEST_F(PngSchreiben, TextChunksReadBackAndAMissingOneIsSaid) {
  const std::vector<uint8_t> rgb(6 * 4 * 3, 77);
  Png_Bild b;
  b.breite = 6;
  b.hoehe = 4;
  b.pixel8 = rgb.data();
  std::string lang(200000, 'x');
  for (size_t i = 0; i < lang.size(); i += 7) lang[i] = char('a' + i % 26);
  b.texte = {{"Farnwerk", lang}, {"Comment", "zwei"}};
  const std::string pfad = Pfad("text.png");
  ASSERT_TRUE(WritePng(pfad, b));
  std::string t;
  EXPECT_EQ(ReadPngText(pfad, "Farnwerk", t), Png_Text_Ergebnis::Ok);
  EXPECT_EQ(t, lang);
  EXPECT_EQ(ReadPngText(pfad, "Comment", t), Png_Text_Ergebnis::Ok);
  EXPECT_EQ(t, "zwei");
  EXPECT_EQ(ReadPngText(pfad, "Title", t), Png_Text_Ergebnis::KeinText);
  // A file that is no PNG, and none at all.
  {
    std::FILE* f = std::fopen(Pfad("kein.png").c_str(), "wb");
    std::fputs("kein Bild", f);
    std::fclose(f);
  }
  EXPECT_EQ(ReadPngText(Pfad("kein.png"), "Farnwerk", t), Png_Text_Ergebnis::KeinPng);
  EXPECT_EQ(ReadPngText(Pfad("fehlt.png"), "Farnwerk", t), Png_Text_Ergebnis::KeinPng);
  // The picture itself is still an 8-bit RGB one.
  int w = 0, h = 0;
  std::vector<uint8_t> zurueck;
  ASSERT_TRUE(ReadPngRgb(pfad, w, h, zurueck));
  EXPECT_EQ(zurueck, rgb);
}

}  // namespace
}  // namespace farnwerk::platform
