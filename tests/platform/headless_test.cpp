// The headless backend and the driver stand-ins over it: scripted input, the idle-poll stop,
// PNG dumps, and the harness's golden-image check built on them.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "harness.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/mousedrv.h"

namespace farnwerk::test {
namespace {

namespace pf = farnwerk::platform;
namespace fs = std::filesystem;

using Ev = pf::ScriptEvent;

Ev Move(int dx, int dy) {
  Ev e{Ev::Move};
  e.dx = dx;
  e.dy = dy;
  return e;
}
Ev Down(unsigned b = 1) {
  Ev e{Ev::Down};
  e.button = b;
  return e;
}
Ev Up(unsigned b = 1) {
  Ev e{Ev::Up};
  e.button = b;
  return e;
}
Ev Key(uint8_t k) {
  Ev e{Ev::Key};
  e.key = k;
  return e;
}

// What each query sees right now.
struct Seen {
  int16_t dx = 0, dy = 0;
  uint16_t buttons = 0;
  bool key = false;
};

class HeadlessTest : public FrischerLaufTest {};

// Scripted input --------------------------------------------------------------------------------

// A single event is handed out only to a query of its own kind; the other queries pass it by.
TEST_F(HeadlessTest, EventWaitsForAQueryOfItsKind) {
  struct Case {
    const char* name;
    Ev event;
    pf::QueryKind kind;
  };
  const Case cases[] = {
      {"move", Move(3, -4), pf::QueryKind::Motion},
      {"button", Down(2), pf::QueryKind::Buttons},
      {"key", Key('a'), pf::QueryKind::Keys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrischerLauf();
    pf::SetScript({c.event});
    // The two other kinds of query first: nothing may leak out.
    int16_t dx = 0, dy = 0;
    if (c.kind != pf::QueryKind::Motion) {
      pf::MouseReadMickeys(dx, dy);
      EXPECT_EQ(dx, 0);
      EXPECT_EQ(dy, 0);
    }
    if (c.kind != pf::QueryKind::Buttons) {
      EXPECT_EQ(pf::MouseButtonState(), 0);
    }
    if (c.kind != pf::QueryKind::Keys) {
      EXPECT_FALSE(pf::KeyPressed());
    }
    EXPECT_EQ(pf::ScriptPosition(), 0u);
    EXPECT_FALSE(pf::ScriptFinished());

    switch (c.kind) {
      case pf::QueryKind::Motion:
        pf::MouseReadMickeys(dx, dy);
        EXPECT_EQ(dx, 3);
        EXPECT_EQ(dy, -4);
        break;
      case pf::QueryKind::Buttons: EXPECT_EQ(pf::MouseButtonState(), 2); break;
      case pf::QueryKind::Keys: EXPECT_EQ(pf::ReadKey(), 'a'); break;
    }
    EXPECT_TRUE(pf::ScriptFinished());
  }
}

// A click after a move: the button query does not jump ahead of the unread motion, and the
// release comes only with a later button query, so the program sees the press.
TEST_F(HeadlessTest, ScriptKeepsItsOrderAcrossKinds) {
  pf::SetScript({Move(10, 5), Down(), Up(), Key(0), Key(pf::kF1)});
  EXPECT_EQ(pf::MouseButtonState(), 0);
  EXPECT_FALSE(pf::KeyPressed());
  int16_t dx, dy;
  pf::MouseReadMickeys(dx, dy);
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, 5);
  EXPECT_FALSE(pf::KeyPressed());
  EXPECT_EQ(pf::MouseButtonState(), 1);
  EXPECT_EQ(pf::MouseButtonState(), 0);
  EXPECT_EQ(pf::ReadKey(), 0);
  EXPECT_EQ(pf::ReadKey(), pf::kF1);
  EXPECT_TRUE(pf::ScriptFinished());
  EXPECT_EQ(pf::ScriptPosition(), 5u);
}

TEST_F(HeadlessTest, MotionAddsUpUntilRead) {
  pf::SetScript({Move(7, -2), Move(-3, 9), Move(1, 1)});
  // Two motions reach the counters before the program reads them (as a slow redraw lets the
  // driver count on).
  pf::CurrentBackend()->pump(pf::QueryKind::Motion);
  pf::CurrentBackend()->pump(pf::QueryKind::Motion);
  int16_t dx, dy;
  pf::MouseReadMickeys(dx, dy);  // hands out the third as well
  EXPECT_EQ(dx, 5);
  EXPECT_EQ(dy, 8);
  pf::MouseReadMickeys(dx, dy);  // the read cleared the counters
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

// The counters are the driver's 16-bit registers: sums wrap instead of saturating or overflowing.
TEST_F(HeadlessTest, MickeysWrapAtSixteenBits) {
  struct Case {
    std::vector<int> moves;
    int16_t expected;
  };
  const Case cases[] = {
      {{32767, 1}, -32768},
      {{-32768, -1}, 32767},
      {{20000, 20000}, -25536},
      {{70000}, 4464},
      {{-70000}, -4464},
      {{30000, 30000, 30000, 30000, -120000}, 0},
  };
  for (const Case& c : cases) {
    FrischerLauf();
    std::vector<Ev> script;
    for (int m : c.moves) script.push_back(Move(m, -m));
    pf::SetScript(script);
    for (size_t i = 0; i < c.moves.size(); ++i) pf::CurrentBackend()->pump(pf::QueryKind::Motion);
    int16_t dx, dy;
    pf::MouseReadMickeys(dx, dy);
    EXPECT_EQ(dx, c.expected) << "moves start with " << c.moves[0];
    EXPECT_EQ(dy, static_cast<int16_t>(-c.expected)) << "moves start with " << c.moves[0];
  }
}

TEST_F(HeadlessTest, ResetClearsTheCounters) {
  pf::SetScript({Move(4, 4)});
  pf::CurrentBackend()->pump(pf::QueryKind::Motion);
  EXPECT_EQ(pf::MouseReset(), 0xFFFF);
  int16_t dx, dy;
  pf::MouseReadMickeys(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST_F(HeadlessTest, WithoutDriverNothingIsReadFromTheScript) {
  pf::SetMouseDriverInstalled(false);
  pf::SetScript({Move(5, 5), Down()});
  EXPECT_FALSE(pf::MouseDriverInstalled());
  EXPECT_EQ(pf::MouseReset(), 0);
  int16_t dx = 1, dy = 1;
  pf::MouseReadMickeys(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  EXPECT_EQ(pf::MouseButtonState(), 0);
  EXPECT_EQ(pf::ScriptPosition(), 0u);
}

// The idle-poll stop -------------------------------------------------------------------------------

std::string RanOutMessage(void (*poll)()) {
  for (int i = 0; i < 100000; ++i) {
    try {
      poll();
    } catch (const pf::ScriptRanOut& e) {
      return e.what();
    }
  }
  return "<no ScriptRanOut after 100000 polls>";
}

TEST_F(HeadlessTest, FinishedScriptStopsAPollingProgram) {
  pf::SetScript({Move(1, 2), Key('x')});
  int16_t dx, dy;
  pf::MouseReadMickeys(dx, dy);
  EXPECT_EQ(pf::ReadKey(), 'x');
  const std::string msg = RanOutMessage([] { pf::KeyPressed(); });
  EXPECT_NE(msg.find("last event handed out: #2 Key(120 'x')"), std::string::npos) << msg;
  EXPECT_NE(msg.find("script is finished"), std::string::npos) << msg;
}

TEST_F(HeadlessTest, EventOfAnotherKindStopsAPollingProgram) {
  pf::SetScript({Key('q'), Down(2)});
  EXPECT_EQ(pf::ReadKey(), 'q');
  // The program waits for a key while the script wants to press the right button.
  const std::string msg = RanOutMessage([] { pf::KeyPressed(); });
  EXPECT_NE(msg.find("last event handed out: #1 Key(113 'q')"), std::string::npos) << msg;
  EXPECT_NE(msg.find("pending: #2 Down(right)"), std::string::npos) << msg;
  EXPECT_NE(msg.find("button query"), std::string::npos) << msg;
}

// ReadKey waits by pumping: with nothing scripted it must stop, not hang.
TEST_F(HeadlessTest, ReadKeyOnAnEmptyScriptStopsAtTheLimit) {
  pf::SetIdlePollLimit(50);
  EXPECT_THROW(pf::ReadKey(), pf::ScriptRanOut);
  // The limit counts polls without an event; each event handed out starts the count again.
  pf::SetScript({Key('a'), Key('b')});
  for (int i = 0; i < 49; ++i) pf::MouseButtonState();
  EXPECT_EQ(pf::ReadKey(), 'a');
  for (int i = 0; i < 49; ++i) pf::MouseButtonState();
  EXPECT_EQ(pf::ReadKey(), 'b');
}

TEST_F(HeadlessTest, ReadKeyAfterQuitRequestAnswersEsc) {
  pf::SetIdlePollLimit(50);
  pf::SetQuitRequested(true);
  EXPECT_EQ(pf::ReadKey(), pf::kEsc);
}

Ev Ctrl(char letter, bool shift = false) {
  Ev e{Ev::Shortcut};
  e.key = static_cast<uint8_t>(letter);
  e.shift = shift;
  return e;
}

// Shortcuts share the key queue but never reach ReadKey: the main loop takes them before it asks
// for keys, and a plain key reader drops the ones still waiting, so they cannot fire later.
TEST_F(HeadlessTest, ShortcutsNeverReachReadKey) {
  pf::SetIdlePollLimit(50);
  // Taken in order, with Shift told apart, and the DOS keys around them unchanged.
  pf::SetScript({Ctrl('S'), Key('a'), Ctrl('Z', true), Key(0), Key(pf::kF1)});
  ASSERT_TRUE(pf::ShortcutPressed());
  pf::Shortcut k = pf::ReadShortcut();
  EXPECT_EQ(k.letter, 'S');
  EXPECT_FALSE(k.shift);
  EXPECT_FALSE(pf::ShortcutPressed());  // 'a' is at the head now
  EXPECT_EQ(pf::ReadShortcut().letter, 0);
  EXPECT_EQ(pf::ReadKey(), 'a');
  ASSERT_TRUE(pf::ShortcutPressed());
  k = pf::ReadShortcut();
  EXPECT_EQ(k.letter, 'Z');
  EXPECT_TRUE(k.shift);
  EXPECT_EQ(pf::ReadKey(), 0);
  EXPECT_EQ(pf::ReadKey(), pf::kF1);

  // A key query passes over a waiting shortcut once: the main loop polls the buttons and keys
  // after asking for shortcuts, and a shortcut that came in meanwhile is still there next pass.
  FrischerLauf();
  pf::SetIdlePollLimit(50);
  pf::SetScript({Ctrl('Z')});
  ASSERT_TRUE(pf::ShortcutPressed());
  EXPECT_FALSE(pf::KeyPressed());
  ASSERT_TRUE(pf::ShortcutPressed());
  EXPECT_EQ(pf::ReadShortcut().letter, 'Z');

  // A dialog reading keys drops a shortcut waiting at the head; the next key is read as typed.
  FrischerLauf();
  pf::SetIdlePollLimit(50);
  pf::SetScript({Ctrl('Q'), Ctrl('N'), Key(pf::kEnter)});
  pf::ShortcutPressed();  // hands out the first one
  EXPECT_FALSE(pf::KeyPressed());
  EXPECT_EQ(pf::ReadKey(), pf::kEnter);
  EXPECT_FALSE(pf::ShortcutPressed());
}

TEST_F(HeadlessTest, OpenResultIsWhatInitGraphAnswers) {
  bool fonts = false;
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(RunDir() + "/bgi", ec)) fonts = fonts || f.path().extension() == ".jhf";
  if (!fonts) GTEST_SKIP() << "the run directory has no fonts yet (build the whole project)";
  pf::InstallUserDriver("SVGA256", [] { return 3; });
  pf::SetHeadlessOpenResult(pf::grNoLoadMem);
  int driver = pf::Detect, mode = 0;
  pf::InitGraph(driver, mode, RunDir() + "/bgi");
  EXPECT_EQ(pf::GraphResult(), pf::grNoLoadMem);
  EXPECT_FALSE(pf::GraphOpen());
  pf::SetHeadlessOpenResult(pf::grOk);
  driver = pf::Detect;
  pf::InitGraph(driver, mode, RunDir() + "/bgi");
  EXPECT_EQ(pf::GraphResult(), pf::grOk);
  EXPECT_TRUE(pf::GraphOpen());
}

// Script builder ------------------------------------------------------------------------------------

TEST_F(HeadlessTest, SkriptBuildsEventsFromIntentions) {
  Skript s;
  s.Klick(510, 280).Ziehe(-4, 6).Rechtsklick(506, 286).Taste(pf::kF1).Taste(pf::kEnter);
  s.Tippe(pf::Cp437("0.ä"));
  std::vector<std::string> got;
  for (const Ev& e : s.events) got.push_back(e.Describe());
  const std::vector<std::string> want = {
      "Move(10, -10)", "Down(left)", "Up(left)",                      // from the start (500, 290)
      "Down(left)",    "Move(-4, 6)", "Up(left)",                     // drag: ends at (506, 286)
      "Down(right)",   "Up(right)",                                   // already there: no move
      "Key(0)",        "Key(59 ';')", "Key(13)",                      // F1 extended, Enter plain
      "Key(48 '0')",   "Key(46 '.')", "Key(132)",                     // ä in CP437
  };
  EXPECT_EQ(got, want);
}

// PNG files ------------------------------------------------------------------------------------

class PngTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // One folder per test: ctest runs the cases in parallel processes.
    dir_ = fs::path(TestOutputDir()) / "headless_png" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Distinct values per channel, so a swapped channel shows.
  static void PaintPattern() {
    for (int i = 0; i < 256; ++i) pf::SetRGBPalette(i, i % 64, (i * 5 + 1) % 64, 63 - i % 64);
    uint8_t* px = pf::ScreenPixelsMutable();
    for (int y = 0; y < pf::ScreenHeight; ++y)
      for (int x = 0; x < pf::ScreenWidth; ++x) px[y * pf::ScreenWidth + x] = static_cast<uint8_t>(x * 7 + y * 3);
  }
  fs::path dir_;
};

TEST_F(PngTest, ScreenRoundTripsWithItsPalette) {
  PaintPattern();
  ASSERT_TRUE(pf::WriteScreenPng(Path("screen.png")));
  EXPECT_FALSE(fs::exists(Path("screen.png.tmp")));

  std::vector<uint8_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(pf::ReadIndexedPng(Path("screen.png"), back, w, h));
  EXPECT_EQ(w, pf::ScreenWidth);
  EXPECT_EQ(h, pf::ScreenHeight);
  ASSERT_EQ(back.size(), size_t(pf::ScreenWidth) * pf::ScreenHeight);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), pf::ScreenPixels()));

  // The stored palette is the screen's, widened to 8 bits as the window shows it.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, Path("screen.png").c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (int x : {0, 1, 37, 799}) {
    const int y = 5;
    const uint32_t argb = pf::PaletteArgb(pf::ScreenPixels()[y * pf::ScreenWidth + x]);
    const uint8_t* p = &rgb[(size_t(y) * pf::ScreenWidth + x) * 3];
    EXPECT_EQ(p[0], (argb >> 16) & 255) << "x " << x;
    EXPECT_EQ(p[1], (argb >> 8) & 255) << "x " << x;
    EXPECT_EQ(p[2], argb & 255) << "x " << x;
  }
}

TEST_F(PngTest, SmallImageRoundTrips) {
  const uint8_t img[6] = {0, 1, 255, 128, 7, 63};
  ASSERT_TRUE(pf::WriteIndexedPng(Path("small.png"), img, 3, 2));
  std::vector<uint8_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(pf::ReadIndexedPng(Path("small.png"), back, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back, std::vector<uint8_t>(img, img + 6));
}

TEST_F(PngTest, UnreadableFilesAreRefusedAndChangeNothing) {
  PaintPattern();
  ASSERT_TRUE(pf::WriteScreenPng(Path("good.png")));
  std::string good;
  {
    std::ifstream in(Path("good.png"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  };
  write("truncated.png", good.substr(0, good.size() / 2));
  write("header_only.png", good.substr(0, 8));
  write("garbage.png", "not a png at all");
  write("empty.png", "");
  {  // a true-colour PNG is not an indexed image
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGB;
    const uint8_t rgb[12] = {};
    ASSERT_TRUE(png_image_write_to_file(&image, Path("rgb.png").c_str(), 0, rgb, 0, nullptr));
  }
  for (const char* name : {"missing.png", "truncated.png", "header_only.png", "garbage.png", "empty.png", "rgb.png"}) {
    std::vector<uint8_t> out = {9, 9};
    int w = -1, h = -1;
    EXPECT_FALSE(pf::ReadIndexedPng(Path(name), out, w, h)) << name;
    EXPECT_EQ(out, (std::vector<uint8_t>{9, 9})) << name;
    EXPECT_EQ(w, -1) << name;
    EXPECT_EQ(h, -1) << name;
  }
}

TEST_F(PngTest, WriteIntoMissingDirectoryFailsAndLeavesNothing) {
  const std::string path = Path("no/such/dir/screen.png");
  EXPECT_FALSE(pf::WriteScreenPng(path));
  EXPECT_FALSE(fs::exists(Path("no")));
}

// Golden images ------------------------------------------------------------------------------------

class GoldenTest : public PngTest {
 protected:
  void SetUp() override {
    PngTest::SetUp();
    fs::create_directories(dir_ / "golden");
    fs::create_directories(dir_ / "out");
    setenv("FARNWERK_GOLDEN_DIR", (dir_ / "golden").c_str(), 1);
    setenv("FARNWERK_TEST_OUTPUT_DIR", (dir_ / "out").c_str(), 1);
    unsetenv("FARNWERK_UPDATE_GOLDEN");
  }
  void TearDown() override {
    unsetenv("FARNWERK_GOLDEN_DIR");
    unsetenv("FARNWERK_TEST_OUTPUT_DIR");
    unsetenv("FARNWERK_UPDATE_GOLDEN");
    PngTest::TearDown();
  }
};

TEST_F(GoldenTest, MissingReferenceFails) {
  const auto r = ScreenMatchesGolden("nothing_here");
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("nothing_here.png is missing"), std::string::npos) << r.message();
}

TEST_F(GoldenTest, UpdateWritesAReferenceThatThenMatches) {
  PaintPattern();
  setenv("FARNWERK_UPDATE_GOLDEN", "1", 1);
  EXPECT_TRUE(ScreenMatchesGolden("pattern"));
  unsetenv("FARNWERK_UPDATE_GOLDEN");
  EXPECT_TRUE(fs::exists(dir_ / "golden" / "pattern.png"));
  EXPECT_TRUE(ScreenMatchesGolden("pattern"));
}

TEST_F(GoldenTest, MismatchNamesTheFirstPixelAndWritesActualAndDiff) {
  PaintPattern();
  ASSERT_TRUE(pf::WriteScreenPng((dir_ / "golden" / "changed.png").string()));
  uint8_t* px = pf::ScreenPixelsMutable();
  px[120 * pf::ScreenWidth + 345] ^= 0x40;
  px[599 * pf::ScreenWidth + 799] ^= 0x01;
  const uint8_t now = px[120 * pf::ScreenWidth + 345];
  const uint8_t was = now ^ 0x40;

  const auto r = ScreenMatchesGolden("changed");
  EXPECT_FALSE(r);
  const std::string msg = r.message();
  EXPECT_NE(msg.find("in 2 pixels; first at (345, 120): index " + std::to_string(now) + ", expected " +
                     std::to_string(was)),
            std::string::npos)
      << msg;
  std::vector<uint8_t> actual;
  int w = 0, h = 0;
  ASSERT_TRUE(pf::ReadIndexedPng((dir_ / "out" / "changed.actual.png").string(), actual, w, h));
  EXPECT_TRUE(std::equal(actual.begin(), actual.end(), pf::ScreenPixels()));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "changed.diff.png"));
}

TEST_F(GoldenTest, ReferenceOfAnotherSizeFails) {
  const uint8_t img[4] = {};
  ASSERT_TRUE(pf::WriteIndexedPng((dir_ / "golden" / "tiny.png").string(), img, 2, 2));
  const auto r = ScreenMatchesGolden("tiny");
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("is 2 x 2"), std::string::npos) << r.message();
}

}  // namespace
}  // namespace farnwerk::test

namespace farnwerk::test {
namespace {

// A click made while the program reads only keys is held for its next button queries, as the
// window backend holds it (the one that notices it, the one that asks which button, the wait for
// the release); ForgetReleasedClicks drops it, but not a button still held down.
struct Nebenbeifall {
  const char* name;
  bool losgelassen;  // the click's release came too
  bool vergessen;    // ForgetReleasedClicks after the key
  std::vector<uint16_t> abfragen;  // the next four button states
};

class Nebenbei : public FrischerLaufTest, public ::testing::WithParamInterface<Nebenbeifall> {};

TEST_P(Nebenbei, KlickWaehrendTastenabfragen) {
  const Nebenbeifall& f = GetParam();
  Skript s;
  s.Taste('a');
  if (f.losgelassen) {
    s.KlickNebenbei();
  } else {
    s.Druecke(1);
    s.events.back().nebenbei = true;
  }
  s.Taste('b').Setzen();
  while (platform::ReadKey() != 'b') {
  }
  if (f.vergessen) platform::ForgetReleasedClicks();
  std::vector<uint16_t> gesehen;
  for (int i = 0; i < 4; ++i) gesehen.push_back(platform::MouseButtonState());
  EXPECT_EQ(gesehen, f.abfragen);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Nebenbei,
    ::testing::Values(Nebenbeifall{"HeldForTheNextQueries", true, false, {1, 1, 1, 0}},
                      Nebenbeifall{"Forgotten", true, true, {0, 0, 0, 0}},
                      Nebenbeifall{"StillDownIsKept", false, true, {1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farnwerk::test
