// The live picture's engine: a coarse frame first, then finer ones; at rest the same picture
// however many workers drew it and whatever job came before; a reshading at rest is the picture
// of a fresh job with those settings; a stopped engine sends nothing.
#include "picture/live_bild.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "model/ifs_def.h"
#include "tests/picture/drei_farben.h"
#include "picture/kamera.h"

namespace farnwerk {
namespace {

using test::Modell_Bau;

Live_Auftrag Auftrag(double drehung, double gamma = 2.5) {
  Modell_Bau bau;
  Live_Auftrag a;
  a.modell = bau.Bauen(drehung);
  a.abbildung = Abbildung_Arbeitsbereich(a.modell, Kamera_Arbeitsbereich(1, 0, 0, 199, 149));
  for (int i = 0; i < 256; ++i) a.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) & 255)};
  a.einstellungen.ueberabtastung = 1;
  a.einstellungen.gamma = gamma;
  a.qualitaet = 40;
  return a;
}

// Every frame until the engine rests (bounded, so a stuck engine fails instead of hanging).
std::vector<Live_Stand> Bis_Ruhe(Live_Bild& live) {
  std::vector<Live_Stand> frames;
  for (int i = 0; i < 60000 && !live.Ruht(); ++i) {
    Live_Stand st;
    if (live.Holen(st)) frames.push_back(std::move(st));
    else std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  Live_Stand st;
  if (live.Holen(st)) frames.push_back(std::move(st));
  return frames;
}

TEST(LiveBild, CoarseFirstAndTheSamePictureAtRestWhateverCameBefore) {
  Live_Bild eins(1);
  const uint64_t n = eins.Setzen(Auftrag(0.25));
  const std::vector<Live_Stand> a = Bis_Ruhe(eins);
  ASSERT_TRUE(eins.Ruht());
  ASSERT_GE(a.size(), 2u) << "a coarse frame, then finer ones";
  EXPECT_FALSE(a.front().fertig);
  EXPECT_TRUE(a.back().fertig);
  EXPECT_EQ(a.back().auftrag, n);
  EXPECT_LT(a.front().pixel, a.back().pixel);
  EXPECT_GT(a.back().pixel, 2000u);
  ASSERT_EQ(a.back().rgb.size(), size_t(200) * 150 * 3);

  // Three workers, the job interrupted by another and set again: the same picture at rest.
  Live_Bild drei(3);
  drei.Setzen(Auftrag(0.25));
  drei.Setzen(Auftrag(-0.3));
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const uint64_t m = drei.Setzen(Auftrag(0.25));
  const std::vector<Live_Stand> b = Bis_Ruhe(drei);
  ASSERT_FALSE(b.empty());
  // Frames of the jobs before may come first (each job taken shows its coarse frame), never
  // after a newer one's.
  for (size_t i = 1; i < b.size(); ++i) EXPECT_LE(b[i - 1].auftrag, b[i].auftrag);
  EXPECT_EQ(b.back().auftrag, m);
  EXPECT_TRUE(b.back().fertig);
  EXPECT_EQ(b.back().rgb, a.back().rgb);
  EXPECT_EQ(b.back().pixel, a.back().pixel);
}

TEST(LiveBild, ReshadingAtRestIsTheFreshPictureOfTheNewSettings) {
  Live_Bild live(2);
  live.Setzen(Auftrag(0.25));
  const std::vector<Live_Stand> vorher = Bis_Ruhe(live);
  ASSERT_TRUE(live.Ruht());
  ASSERT_FALSE(vorher.empty());
  Bild_Einstellungen e = Auftrag(0.25).einstellungen;
  e.gamma = 4;
  e.hintergrund = Bild_Hintergrund::Farbe;
  e.hg_g = 90;
  ASSERT_TRUE(Gleicher_Kern(e, Auftrag(0.25).einstellungen));
  ASSERT_TRUE(live.Neu_Schattieren(e));
  Live_Stand sofort;
  ASSERT_TRUE(live.Holen(sofort)) << "shown at once";
  EXPECT_TRUE(sofort.fertig);
  EXPECT_NE(sofort.rgb, vorher.back().rgb);

  Live_Bild frisch(2);
  Live_Auftrag a = Auftrag(0.25);
  a.einstellungen = e;
  frisch.Setzen(a);
  const std::vector<Live_Stand> neu = Bis_Ruhe(frisch);
  ASSERT_FALSE(neu.empty());
  EXPECT_EQ(sofort.rgb, neu.back().rgb);

  // A stopped engine sends nothing more and rests.
  live.Setzen(Auftrag(-0.3));
  live.Anhalten();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Live_Stand st;
  EXPECT_FALSE(live.Holen(st));
  EXPECT_TRUE(live.Ruht());
  EXPECT_FALSE(live.Neu_Schattieren(e));
}

}  // namespace
}  // namespace farnwerk

#include "picture/rendern.h"

namespace farnwerk {
namespace {

// In the flame renderers' tone the live picture counts every sample it took, also those that
// fell outside the work area, as the export of the same view does: a view of part of the
// attractor is as light live as exported, not lighter.
TEST(LiveBild, TheFlameRenderersToneCountsTheSamplesOutsideTheView) {
  Live_Auftrag a = Auftrag(0.25);
  a.einstellungen.ton = Bild_Ton::Flam3;
  a.einstellungen.schaetzer = 0;
  a.einstellungen.hintergrund = Bild_Hintergrund::Farbe;  // black: the light is the ink's
  // Zoomed in fourfold on the lower left: most samples land outside.
  a.abbildung = Abbildung_Arbeitsbereich(a.modell, Kamera_Arbeitsbereich(4, 0, 0, 199, 149));
  Live_Bild live(2);
  live.Setzen(a);
  const std::vector<Live_Stand> frames = Bis_Ruhe(live);
  ASSERT_FALSE(frames.empty());
  ASSERT_TRUE(frames.back().fertig);
  Render_Optionen opt;
  opt.qualitaet = a.qualitaet;
  opt.threads = 2;
  opt.bild = a.einstellungen;
  std::vector<uint8_t> export_rgb;
  ASSERT_EQ(Attraktor_Rendern(a.modell, a.abbildung, a.palette, opt, export_rgb), Render_Ergebnis::Fertig);
  auto Licht = [](const std::vector<uint8_t>& p) {
    double s = 0;
    for (uint8_t v : p) s += v;
    return s / double(p.size());
  };
  const double live_licht = Licht(frames.back().rgb), export_licht = Licht(export_rgb);
  EXPECT_GT(export_licht, 1) << "something is drawn";
  EXPECT_NEAR(live_licht, export_licht, 0.05 * export_licht);
}

}  // namespace
}  // namespace farnwerk
