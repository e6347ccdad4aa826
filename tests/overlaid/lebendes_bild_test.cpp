// The live picture follows the hand: during a drag it shows the state under the pointer (once
// the hand rests, the same picture as a fresh one of that state), a right click brings the old
// picture back at once, and a setting changed shows at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "dienste_fixture.h"
#include "geometry/rahmen_tab.h"
#include "model/modell.h"
#include "mouse/mymouse.h"
#include "overlaid/anzeige.h"
#include "overlaid/bild_dienste.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "transforms/verschieben.h"
#include "transforms/ziehen.h"

namespace farnwerk {
namespace {

namespace pf = platform;

// What the window shows of the work area where the indexed screen has colour 0 (the picture
// shows through), and a mark where a frame or the border is drawn over it.
constexpr uint32_t kRahmen = 0x01000000u;
std::vector<uint32_t> Bild() {
  std::vector<uint32_t> b;
  const uint8_t* s = pf::ScreenPixels();
  for (int yy = Kopf_Hoehe + 1; yy < y - Streifen; ++yy)
    for (int xx = Arbeit_Links + 1; xx < x; ++xx)
      b.push_back(s[yy * pf::ScreenWidth + xx] == 0 ? pf::ShownArgb(xx, yy) : kRahmen);
  return b;
}

// Pixels that differ where neither picture has a frame over it.
long Verschieden(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  long n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != kRahmen && b[i] != kRahmen && a[i] != b[i]) ++n;
  return n;
}

class LebendesBild : public test::DiensteTest {
 protected:
  void SetUp() override {
    DiensteTest::SetUp();
    Bereich_Mit_Fkt(3);
    // A triangle of three halves over the whole frame, in three colours the palette shows.
    const double ef[3][2] = {{0, 0}, {0.5, 0}, {0.25, 0.5}};
    for (int j = 1; j <= 3; ++j) *Arbeitsbereich->Funktion[j]->Lin = {0.5, 0, 0, 0.5, ef[j - 1][0], ef[j - 1][1]};
    Arbeitsbereich->Funktion[1]->Farbe = 14;
    Arbeitsbereich->Funktion[2]->Farbe = 4;
    Arbeitsbereich->Funktion[3]->Farbe = 10;
    Aktive_Fkt[Aktiver_Bereich] = 2;
    Punkte_Neu_Aufbauen();
    Arbeitsfeld_Neu_Zeichnen();
    mx = 500;
    my = 300;
    Attraktor_Schalten(true);
    test::Bild_Bis_Ruhe();
  }
  void TearDown() override {
    Nach_Zugschritt = nullptr;
    Attraktor_Schalten(false);
    DiensteTest::TearDown();
  }
  // A move of the active function over these motions, ended by the button taste (1 keeps, 2
  // drops). After the last step the hand rests until the picture has its samples; what the
  // drag's own polls then show is the picture at the end (the program's draws are all the drag's:
  // the test shows nothing itself).
  std::vector<uint32_t> Ziehen(const std::vector<std::pair<int, int>>& weg, unsigned taste) {
    std::vector<uint32_t> am_ende;
    int schritte = 0;
    Nach_Zugschritt = [&](bool ende) {
      if (ende) {
        // The final redraw is done; the next poll (the wait for the release) shows the picture.
        pf::PumpInput(pf::QueryKind::Keys);
        am_ende = Bild();
        return;
      }
      if (++schritte < int(weg.size())) return;
      // The hand rests: the loop's polls go on (as a poll for keys, which takes no scripted
      // button or motion) until the picture has its samples. On a busy machine that takes
      // more polls than the script allows without an event; the bound only guards a hang.
      pf::SetIdlePollLimit(1 << 30);
      pf::PumpInput(pf::QueryKind::Keys);
      for (int i = 0; i < 3000000 && !Bild_Gezeichnet(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        pf::PumpInput(pf::QueryKind::Keys);
      }
      pf::SetIdlePollLimit(10000);
      EXPECT_TRUE(Bild_Gezeichnet());
    };
    test::Skript s;
    s.Druecke(1).Loslasse(1);
    for (const auto& [dx, dy] : weg) s.Bewege(dx, dy);
    s.Druecke(taste).Druecke(taste).Loslasse(taste);
    s.Setzen();
    Fkt_Verschieben();
    Nach_Zugschritt = nullptr;
    EXPECT_TRUE(pf::ScriptFinished());
    EXPECT_EQ(schritte, int(weg.size()));
    return am_ende;
  }
};

TEST_F(LebendesBild, FolgtDerHandUndKommtMitDemRechtsklickZurueck) {
  const std::vector<uint32_t> vorher = Bild();
  ASSERT_TRUE(pf::PictureLayerOn());

  // Kept: while the hand rested the picture became the one of the state under the pointer.
  const std::vector<uint32_t> waehrend = Ziehen({{12, 0}, {0, -9}, {25, 14}}, 1);
  ASSERT_FALSE(waehrend.empty());
  EXPECT_GT(Verschieden(waehrend, vorher), 500) << "the picture did not follow the drag";
  Attraktor_Schalten(false);
  Attraktor_Schalten(true);
  test::Bild_Bis_Ruhe();
  const std::vector<uint32_t> frisch = Bild();
  EXPECT_EQ(Verschieden(waehrend, frisch), 0) << "the picture at rest is not the state's own";

  // Dropped with the right button: the old picture is back at once, with the frames as before.
  EXPECT_EQ(Ziehen({{-30, 20}, {5, 5}}, 2), frisch) << "the old picture is not back at once";
}

TEST_F(LebendesBild, EineEinstellungZeigtSichSofort) {
  const std::vector<uint32_t> vorher = Bild();
  for (auto setzen : {+[](Bild_Einstellungen& e) { e.gamma = 5; }, +[](Bild_Einstellungen& e) { e.helligkeit = 3; },
                      +[](Bild_Einstellungen& e) { e.vibrancy = 0; }}) {
    Bild_Einstellungen e = Bild_Einstellungen_Jetzt();
    setzen(e);
    Bild_Einstellungen_Setzen(e);
    EXPECT_GT(Verschieden(Bild(), vorher), 500) << "not shown at once";
    Bild_Einstellungen_Setzen(Bild_Einstellungen{});
    EXPECT_EQ(Bild(), vorher);
  }
  // One that changes the samples (the blend) shows after the picture's next pass.
  Bild_Einstellungen e = Bild_Einstellungen_Jetzt();
  e.mischung = 1;
  Bild_Einstellungen_Setzen(e);
  test::Bild_Bis_Ruhe();
  EXPECT_GT(Verschieden(Bild(), vorher), 500);
}

}  // namespace
}  // namespace farnwerk
