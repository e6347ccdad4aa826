// A film as a whole process: 60 frames of 1280 x 720 at quality 50 written as PNG files by
// farnwerk-render (all cores) against flam3-animate rendering the animation file we export of
// the same film (all cores), in turns in one run. The film: a fern whose maps turn and whose
// camera turns and zooms between two keyframes. Prints each round's times and the median ratio
// (goal: at least 5 times faster). Skips flam3-animate when it is not installed.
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
  fs::remove_all(tmp);
  if (!flam3) {
    std::printf("60-frame film 1280x720 q50: farnwerk-render %.2f s (%zu frames); flam3-animate not installed\n", Median(wir), bilder);
    return 0;
  }
  std::printf("60-frame film 1280x720 q50, %s cores: farnwerk-render %.2f s (%zu frames), flam3-animate %.2f s (medians); "
              "flam3-animate / farnwerk-render %.2f (goal at least 5)\n",
              kerne.c_str(), Median(wir), bilder, Median(sie), Median(quote));
  return 0;
}
