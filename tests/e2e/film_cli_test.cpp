// Films through the command-line renderer: a flame animation file drawn frame by frame, split
// runs that give the very frames of a whole run, a still film that does not flicker, videos read
// back by the same libraries, a film converted to an .mfs and to an animation file and back, and
// the standard animator rendering our exported file (skipped when flam3-animate is missing).
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "formats/flame_datei.h"
#include "formats/video_datei.h"

namespace farnwerk {
namespace {

namespace fs = std::filesystem;

struct Ergebnis {
  int code;
  std::string fehler;
};

// Three maps of a triangle; the second keyframe turns one by 90 degrees, moves another and
// turns the camera.
std::string Flamme(double zeit, bool gedreht, int xforms = 3) {
  std::string t = "<flame name=\"k\" time=\"" + std::to_string(zeit) +
                  "\" size=\"64 48\" center=\"0 0\" scale=\"16\" quality=\"4\" rotate=\"" + (gedreht ? "30" : "0") + "\">\n";
  const char* coefs[3][2] = {{"0.5 0 0 0.5 -0.5 -0.5", "0 0.5 -0.5 0 -0.5 -0.5"},
                             {"0.5 0 0 0.5 0.5 -0.5", "0.5 0 0 0.5 0.6 -0.4"},
                             {"0.5 0 0 0.5 0 0.5", "0.4 0.1 0 0.5 0 0.5"}};
  for (int i = 0; i < xforms; ++i)
    t += " <xform weight=\"0.33\" color=\"" + std::to_string(i / 2.0) + "\" linear=\"1\" coefs=\"" + coefs[i][gedreht] + "\"/>\n";
  return t + "</flame>\n";
}

class FilmCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::absolute("film_cli");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "anim.flame") << "<flames>\n" << Flamme(0, false) << Flamme(10, true) << "</flames>\n";
  }
  void TearDown() override { fs::remove_all(dir); }

  Ergebnis Lauf(const std::string& args) {
    const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
    const std::string cmd = "cd '" + dir.string() + "' && '" + prog + "' " + args + " >/dev/null 2>fehler.txt";
    const int st = std::system(cmd.c_str());
    std::ifstream in(dir / "fehler.txt");
    std::stringstream s;
    s << in.rdbuf();
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, s.str()};
  }
  std::string Inhalt(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Bilder(const std::string& ordner) const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir / ordner)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

  fs::path dir;
};

// Time counts frames: keyframes at 0 and 10 give frames 0 to 10. A run split into two ranges
// writes the same bytes as the whole run, and the film moves between its keyframes.
TEST_F(FilmCli, SplitRunsGiveTheFramesOfTheWholeRun) {
  fs::create_directories(dir / "ganz");
  fs::create_directories(dir / "teil");
  ASSERT_EQ(Lauf("anim.flame -o ganz/f%04d.png --threads 3").code, 0);
  std::vector<std::string> soll;
  for (int k = 0; k <= 10; ++k) {
    char t[16];
    std::snprintf(t, sizeof t, "f%04d.png", k);
    soll.push_back(t);
  }
  EXPECT_EQ(Bilder("ganz"), soll);
  ASSERT_EQ(Lauf("anim.flame -o teil/f%04d.png --frames 0-3 --threads 2").code, 0);
  ASSERT_EQ(Lauf("anim.flame -o teil/f%04d.png --frames 4-10").code, 0);
  ASSERT_EQ(Bilder("teil"), soll);
  for (const std::string& n : soll) EXPECT_EQ(Inhalt(dir / "ganz" / n), Inhalt(dir / "teil" / n)) << n;
  EXPECT_NE(Inhalt(dir / "ganz/f0000.png"), Inhalt(dir / "ganz/f0005.png"));
  EXPECT_NE(Inhalt(dir / "ganz/f0005.png"), Inhalt(dir / "ganz/f0010.png"));
  // With motion blur too, on other thread counts.
  fs::create_directories(dir / "bganz");
  fs::create_directories(dir / "bteil");
  ASSERT_EQ(Lauf("anim.flame -o bganz/%d.png --frames 3-6 --motion-blur 4 --threads 3").code, 0);
  ASSERT_EQ(Lauf("anim.flame -o bteil/%d.png --frames 3-4 --motion-blur 4 --threads 1").code, 0);
  ASSERT_EQ(Lauf("anim.flame -o bteil/%d.png --frames 5-6 --motion-blur 4").code, 0);
  ASSERT_EQ(Bilder("bganz"), Bilder("bteil"));
  for (const std::string& n : Bilder("bganz")) EXPECT_EQ(Inhalt(dir / "bganz" / n), Inhalt(dir / "bteil" / n)) << n;
}

// A film whose keyframes are alike is the same picture in every frame: each frame's chaos game
// starts from the same seeds. With motion blur too.
TEST_F(FilmCli, AStillFilmDoesNotFlicker) {
  std::ofstream(dir / "still.flame") << "<flames>\n" << Flamme(0, true) << Flamme(4, true) << Flamme(8, true) << "</flames>\n";
  fs::create_directories(dir / "s");
  ASSERT_EQ(Lauf("still.flame -o s/%d.png").code, 0);
  ASSERT_EQ(Lauf("still.flame -o s/b%d.png --frames 2-3 --motion-blur 3").code, 0);
  const std::string erstes = Inhalt(dir / "s/0.png");
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(Inhalt(dir / "s" / (std::to_string(k) + ".png")), erstes) << k;
  EXPECT_EQ(Inhalt(dir / "s/b2.png"), Inhalt(dir / "s/b3.png"));
}

// Videos decoded by the same libraries: one frame per frame of the film, the picture's size (an
// odd side padded to an even one).
TEST_F(FilmCli, VideosHoldEveryFrameAtThePicturesSize) {
  struct Fall {
    const char* args;
    const char* datei;
    int bilder, breite, hoehe;
  } faelle[] = {
      {"anim.flame -o film.mp4", "film.mp4", 11, 64, 48},
      {"anim.flame -o film.webm --frames 2-6", "film.webm", 5, 64, 48},
      {"anim.flame -o ungerade.mp4 --size 63x47 --fps 25 --motion-blur 2", "ungerade.mp4", 11, 64, 48},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.args);
    const Ergebnis e = Lauf(f.args);
    ASSERT_EQ(e.code, 0) << e.fehler;
    Video_Info info;
    std::string m;
    ASSERT_TRUE(Video_Lesen((dir / f.datei).string(), info, m)) << m;
    EXPECT_EQ(info.bilder, f.bilder);
    EXPECT_EQ(info.breite, f.breite);
    EXPECT_EQ(info.hoehe, f.hoehe);
  }
  // No temporary is left beside them.
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().rfind(".farnwerk", 0), std::string::npos);
}

// A film goes into an .mfs and into an animation file (times in frames at the film's rate) and
// comes back as the same frames.
TEST_F(FilmCli, FilmsConvertBothWays) {
  ASSERT_EQ(Lauf("anim.flame -o film.mfs").code, 0);
  ASSERT_EQ(Lauf("film.mfs -o zurueck.flame").code, 0);
  Flame_Datei d;
  std::string m;
  ASSERT_TRUE(Flame_Datei_Lesen((dir / "zurueck.flame").string(), d, m)) << m;
  ASSERT_EQ(d.Systeme.size(), 2u);
  EXPECT_TRUE(d.Systeme[0].Hat_Zeit && d.Systeme[1].Hat_Zeit);
  EXPECT_EQ(d.Systeme[0].Zeit, 0);
  EXPECT_EQ(d.Systeme[1].Zeit, 10);
  for (const char* ein : {"anim.flame", "film.mfs", "zurueck.flame"}) {
    const std::string o = std::string(ein).substr(0, std::string(ein).find('.'));
    fs::create_directories(dir / o);
    ASSERT_EQ(Lauf(std::string(ein) + " -o " + o + "/%02d.png --frames 3-5").code, 0) << ein;
  }
  for (const char* n : {"03.png", "04.png", "05.png"}) {
    EXPECT_EQ(Inhalt(dir / "anim" / n), Inhalt(dir / "film" / n)) << n;
    EXPECT_EQ(Inhalt(dir / "film" / n), Inhalt(dir / "zurueck" / n)) << n;
  }
  // At 60 frames a second the same film has twice the frames.
  ASSERT_EQ(Lauf("film.mfs -o doppelt.flame --fps 60").code, 0);
  ASSERT_TRUE(Flame_Datei_Lesen((dir / "doppelt.flame").string(), d, m)) << m;
  EXPECT_EQ(d.Systeme[1].Zeit, 20);
}

TEST_F(FilmCli, TheStandardAnimatorRendersOurFile) {
  if (std::system("command -v flam3-animate >/dev/null 2>&1") != 0) GTEST_SKIP() << "flam3-animate is not installed";
  ASSERT_EQ(Lauf("anim.flame -o export.flame").code, 0);
  fs::create_directories(dir / "f3");
  // The last frames only (the animator takes about a second a frame); it names them by time.
  const std::string cmd = "cd '" + dir.string() + "' && in=export.flame prefix=f3/ format=png nthreads=2 " +
                          "qs=0.2 begin=8 end=10 flam3-animate >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Bilder("f3"), (std::vector<std::string>{"00008.png", "00009.png", "00010.png"}));
}

TEST_F(FilmCli, WrongCallsAreRefusedInOneLine) {
  std::ofstream(dir / "anders.flame") << "<flames>\n" << Flamme(0, false) << Flamme(10, true, 2) << "</flames>\n";
  std::ofstream(dir / "eins.flame") << Flamme(0, false);
  struct Fall {
    const char* args;
    int code;
    const char* text;
  } faelle[] = {
      {"anim.flame -o f.png --frames 0-3", 2, "gelten für Filme"},
      {"anim.flame -o f%d%d.png", 2, "genau ein %d"},
      {"anim.flame -o f%s.png", 2, "genau ein %d"},
      {"anim.flame -o %d/f.png", 2, "genau ein %d"},
      {"anim.flame -o f%d.png --frames 5-11", 2, "die Bilder 0 bis 10"},
      {"anim.flame -o f%d.png --frames 5-2", 2, "--frames braucht A-B"},
      {"anim.flame -o film.mp4 --depth 16", 2, "--depth 16"},
      {"eins.flame -o f%d.png", 2, "keine Schlüsselbilder"},
      {"anders.flame -o f%d.png", 1, "Funktionen"},
      {"anim.flame -o fehlt/film.mp4", 1, "Verzeichnis fehlt"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.args);
    const Ergebnis e = Lauf(f.args);
    EXPECT_EQ(e.code, f.code) << e.fehler;
    EXPECT_NE(e.fehler.find(f.text), std::string::npos) << e.fehler;
    EXPECT_EQ(std::count(e.fehler.begin(), e.fehler.end(), '\n'), 1) << e.fehler;
  }
  EXPECT_FALSE(fs::exists(dir / "f0.png"));
}

// On a terminal a video's run shows its progress frame by frame and ends at 100 %.
TEST_F(FilmCli, ProgressLineOnATerminal) {
  const std::string prog = std::string(FARNWERK_RUN_DIR) + "/farnwerk-render";
  int master = -1;
  const pid_t kind = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(kind, 0);
  if (kind == 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    if (!freopen("/dev/null", "w", stdout)) _exit(98);
    execl(prog.c_str(), prog.c_str(), "anim.flame", "-o", "film.mp4", static_cast<char*>(nullptr));
    _exit(97);
  }
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(master);
  int st = 0;
  ASSERT_EQ(waitpid(kind, &st, 0), kind);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << text;
  EXPECT_NE(text.find("Bild 5 von 0 bis 10"), std::string::npos) << text;
  EXPECT_NE(text.find("11 Bilder, fertig (100 %)"), std::string::npos) << text;
}

}  // namespace
}  // namespace farnwerk
