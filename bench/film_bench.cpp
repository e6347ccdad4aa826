// A film as a whole process: 60 frames of 1280 x 720 at quality 50 written as PNG files by
// farnwerk-render (all cores) against flam3-animate rendering the animation file we export of
// the same film (all cores), in turns in one run. The film: a fern whose maps turn and whose
// camera turns and zooms between two keyframes. Prints each round's times and the median ratio
// (goal: at least 5 times faster). Skips flam3-animate when it is not installed.
// Then motion blur in this process, a frame of the film with 4 sub-frames at 1280 x 720 q50: the
// sub-frames summed into one histogram against the old way (each sub-frame shaded at a quarter
// of the quality, the pictures averaged), in turns: their times, and how far each is from the
// unblurred picture of a still film (mean difference per channel, 0..255; the summed one should
// be near the noise of two renders at the same samples).
// Arguments: rounds (default 1).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/film_datei.h"
#include "formats/flame_datei.h"
#include "model/heap.h"
#include "picture/film_bild.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Seconds the process took from start to exit; negative when it failed. Output to /dev/null.
double Laufen(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& wo) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const fs::path alt = fs::current_path();
  fs::current_path(wo);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int e = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  fs::current_path(alt);
  posix_spawn_file_actions_destroy(&fa);
  if (e != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string Flamme(int zeit, double dreh, double scale, double rotate) {
  // The fern's four maps, the largest turned by dreh degrees.
  char t[2048];
  const double w = dreh * 3.14159265358979 / 180, c = std::cos(w), s = std::sin(w);
  std::snprintf(t, sizeof t,
                "<flame name=\"farn\" time=\"%d\" size=\"1280 720\" center=\"0 5\" scale=\"%g\" rotate=\"%g\" "
                "quality=\"50\" brightness=\"4\" gamma=\"2.5\">\n"
                " <xform weight=\"0.01\" color=\"0\" linear=\"1\" coefs=\"0 0 0 0.16 0 0\"/>\n"
                " <xform weight=\"0.85\" color=\"0.3\" linear=\"1\" coefs=\"%g %g %g %g 0 1.6\"/>\n"
                " <xform weight=\"0.07\" color=\"0.6\" linear=\"1\" coefs=\"0.2 0.23 -0.26 0.22 0 1.6\"/>\n"
                " <xform weight=\"0.07\" color=\"1\" linear=\"1\" coefs=\"-0.15 0.26 0.28 0.24 0 0.44\"/>\n"
                "</flame>\n",
                zeit, scale, rotate, 0.85 * c + 0.04 * s, -0.04 * c + 0.85 * s, -0.85 * s + 0.04 * c,
                0.04 * s + 0.85 * c);
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Abstand(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return -1;
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += std::abs(int(a[i]) - int(b[i]));
  return d / double(a.size());
}

// Motion blur, summed against averaged; false when the film cannot be read.
bool Unschaerfe_Messen(const fs::path& quelle, int runden) {
  using namespace farnwerk;
  Heap_Start();
  Flame_Datei d;
  std::string m;
  Film film;
  bool hat = false;
  Flame_Palette fp{};
  Film_Lauf lauf, still;
  if (!Flame_Datei_Lesen(quelle.string(), d, m) || !Film_aus_Flammen(d, 30, film, hat, fp, m) ||
      !Film_Vorbereiten(film, 1280, 720, lauf, m)) {
    std::fprintf(stderr, "film_bench: %s\n", m.c_str());
    return false;
  }
  Film stehend = film;
  stehend.bilder[1].bilder = stehend.bilder[0].bilder;
  stehend.bilder[1].ausschnitt = stehend.bilder[0].ausschnitt;
  if (!Film_Vorbereiten(stehend, 1280, 720, still, m)) return false;
  Palette_RGB pal{};
  for (int i = 0; i < 256; ++i) pal[i] = {uint8_t(i), uint8_t(std::min(255, 64 + i)), uint8_t(255 - i / 2)};
  pal[0] = {0, 0, 0};
  Render_Optionen opt;
  opt.qualitaet = 50;
  std::vector<double> t_summe, t_mittel, quote;
  std::vector<uint8_t> bild;
  auto zeit = [&](const Film_Lauf& l, int n, bool gemittelt, std::vector<uint8_t>& out) {
    const auto t0 = std::chrono::steady_clock::now();
    Film_Bild_Rendern(l, 30, 30, n, pal, opt, nullptr, out, gemittelt);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  for (int r = 0; r < runden; ++r) {
    const double a = zeit(lauf, 4, false, bild), b = zeit(lauf, 4, true, bild);
    t_summe.push_back(a);
    t_mittel.push_back(b);
    quote.push_back(b / a);
    std::printf("blur round %d: summed %.3f s, averaged %.3f s, ratio %.2f\n", r + 1, a, b, b / a);
  }
  std::vector<uint8_t> scharf, summe, mittel, zweit;
  zeit(still, 1, false, scharf);
  zeit(still, 4, false, summe);
  zeit(still, 4, true, mittel);
  opt.seed = 2;
  zeit(still, 1, false, zweit);
  std::printf("motion blur 4 at 1280x720 q50: summed %.3f s, averaged %.3f s (medians; averaged / summed %.2f); "
              "a still film blurred is apart from unblurred by %.3f summed, %.3f averaged (another seed unblurred: %.3f)\n",
              Median(t_summe), Median(t_mittel), Median(quote), Abstand(summe, scharf), Abstand(mittel, scharf),
              Abstand(zweit, scharf));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runden = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const fs::path hier = fs::canonical("/proc/self/exe").parent_path();
  const std::string prog = (hier.parent_path() / "run" / "farnwerk-render").string();
  const fs::path tmp = fs::temp_directory_path() / ("film_bench." + std::to_string(getpid()));
  fs::create_directories(tmp);
  std::ofstream(tmp / "quelle.flame") << "<flames>\n" << Flamme(0, 0, 60, 0) << Flamme(59, 40, 90, 20) << "</flames>\n";
  const std::string kerne = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  // Our film as the editor saves it, and the animation file exported from it.
  if (Laufen({prog, "quelle.flame", "-o", "film.mfs"}, {}, tmp) < 0 || Laufen({prog, "film.mfs", "-o", "film.flame"}, {}, tmp) < 0) {
    std::fprintf(stderr, "film_bench: %s failed\n", prog.c_str());
    return 1;
  }
  const bool flam3 = std::system("command -v flam3-animate >/dev/null 2>&1") == 0;
  std::vector<double> wir, sie, quote;
  for (int r = 0; r < runden; ++r) {
    fs::remove_all(tmp / "a");
    fs::remove_all(tmp / "b");
    fs::create_directories(tmp / "a");
    fs::create_directories(tmp / "b");
    const double a = Laufen({prog, "film.mfs", "-o", "a/f%04d.png", "--quality", "50"}, {}, tmp);
    if (a < 0) {
      std::fprintf(stderr, "film_bench: farnwerk-render failed\n");
      return 1;
    }
    wir.push_back(a);
    if (!flam3) continue;
    const double b = Laufen({"flam3-animate"}, {"in=film.flame", "prefix=b/", "format=png", "begin=0", "end=59", "nthreads=" + kerne}, tmp);
    if (b < 0) {
      std::fprintf(stderr, "film_bench: flam3-animate failed\n");
      return 1;
    }
    sie.push_back(b);
    quote.push_back(b / a);
    std::printf("round %d: farnwerk-render %.2f s, flam3-animate %.2f s, ratio %.2f\n", r + 1, a, b, b / a);
  }
  const size_t bilder = static_cast<size_t>(std::distance(fs::directory_iterator(tmp / "a"), fs::directory_iterator{}));
  const bool unschaerfe = Unschaerfe_Messen(tmp / "quelle.flame", runden);
  fs::remove_all(tmp);
  if (!unschaerfe) return 1;
  if (!flam3) {
    std::printf("60-frame film 1280x720 q50: farnwerk-render %.2f s (%zu frames); flam3-animate not installed\n", Median(wir), bilder);
    return 0;
  }
  std::printf("60-frame film 1280x720 q50, %s cores: farnwerk-render %.2f s (%zu frames), flam3-animate %.2f s (medians); "
              "flam3-animate / farnwerk-render %.2f (goal at least 5)\n",
              kerne.c_str(), Median(wir), bilder, Median(sie), Median(quote));
  return 0;
}
