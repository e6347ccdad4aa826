// A fresh editor for the service tests: graphics, layout, view, defaults, frame points, model,
// cursor and windows, in a run directory of the test's own with "ifs", "rgb" and the help file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "screen/ansicht.h"
#include "screen/layout.h"
#include "screen/textfenster.h"
#include "editing/bereich_edit.h"
#include "editing/fkt_edit.h"
#include "geometry/rahmen_tab.h"
#include "geometry/rahmen_zeichnen.h"
#include "harness.h"
#include "model/heap.h"
#include "model/ifs_def.h"
#include "model/modell.h"
#include "model/verlauf.h"
#include "editing/ruecknehmen.h"
#include "model/rueck.h"
#include "mouse/mymouse.h"
#include "overlaid/bild_dienste.h"
#include "overlaid/einheiten.h"
#include "platform/graph.h"
#include "platform/headless.h"

namespace farnwerk::test {

// Waits for the live picture to rest, bounded by the work it may take and by polls, so a picture
// that never rests fails its test instead of hanging it.
inline void Bild_Bis_Ruhe() {
  const uint64_t grenze = Bild_Schritte() + (uint64_t(1) << 32);
  // The bound only guards a hang (about five minutes): a busy machine takes long.
  for (int i = 0; i < 3000000 && !Bild_Ruht() && Bild_Schritte() < grenze; ++i) {
    Bild_Leerlauf();
    if (!Bild_Ruht()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

inline int Dienste_Modus3() { return 3; }

class DiensteTest : public FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    namespace fs = std::filesystem;
    alt_ = fs::current_path();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::path(TestOutputDir()) / "dienste" / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "ifs");
    fs::create_directories(dir_ / "rgb");
    fs::copy_file(fs::path(RunDir()) / "help.hlp", dir_ / "help.hlp");
    fs::current_path(dir_);

    ASSERT_GE(platform::InstallUserDriver("SVGA256", Dienste_Modus3), 0);
    int driver = platform::Detect, mode = 0;
    platform::InitGraph(driver, mode, RunDir() + "/bgi");
    ASSERT_EQ(platform::GraphResult(), platform::grOk);
    Layout_Berechnen_Fuer(799, 599);
    Ansicht_Start();
    Heap_Start();
    Vorgaben = Vorgaben_Eingebaut();
    MRFS_Name.set("Noname.mfs");
    ASSERT_TRUE(Modell_Start());
    Rahmen_init();
    Fenster_Start();
    Mouse_Start();
    Mouse_installiert = Mouse_Test();
    Init_Einheit_C();
    Init_Einheit_A();
    Arbeitsrand_zeichnen();
    Cursor_Init();
    SetMouseBereich(0, 0, 799, 599);
    MouseWeg();  // as the loop calls the top-bar services
  }
  void TearDown() override {
    Modell_Ende();
    Rahmen_freigeben();
    Cursor_Frei();
    Heap_Start();
    platform::CloseGraph();
    std::filesystem::current_path(alt_);
    FrischerLaufTest::TearDown();
  }

  // Regions and functions built through the editing commands, as a user would.
  static void Bereich_Mit_Fkt(int fkt) {
    Bereich_Hinzufuegen();
    for (int i = 0; i < fkt; ++i) Fkt_Hinzufuegen();
    MouseWeg();
    Verlauf_Leeren();  // the history starts here
  }

  static std::vector<uint8_t> Bildschirm() {
    const uint8_t* s = platform::ScreenPixels();
    return std::vector<uint8_t>(s, s + platform::ScreenWidth * platform::ScreenHeight);
  }

  std::filesystem::path dir_, alt_;
};

}  // namespace farnwerk::test
