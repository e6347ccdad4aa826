// The output stage at export size: the whole farnwerk-render process (start, chaos game,
// shading, PNG, exit) for the fern at 3200 x 2400 and quality 50 against 800 x 600 at quality 800,
// the same 384 million samples. Run in rounds of one each, in turns, so that a machine that
// slows down meanwhile slows both alike; each round's ratio is read against its own small
// picture. Prints the median ratio with its spread (goal: at most 2), and the same for
// --depth 16.
// Arguments: rounds (default 7).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Seconds the process took from start to exit; negative when it failed.
double Laufen(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Reihe {
  std::vector<double> gross, klein, quote;
};

void Zeigen(const char* name, Reihe& r) {
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const auto [lo, hi] = std::minmax_element(r.quote.begin(), r.quote.end());
  std::printf("%-10s 3200x2400 q50 %.3f s, 800x600 q800 %.3f s (medians); ratio %.2f (%.2f .. %.2f over %zu rounds; goal at most 2)\n",
              name, median(r.gross), median(r.klein), median(r.quote), *lo, *hi, r.quote.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runden = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const fs::path hier = fs::canonical("/proc/self/exe").parent_path();
  const fs::path lauf = hier.parent_path() / "run";
  const std::string prog = (lauf / "farnwerk-render").string(), ein = (lauf / "ifs" / "beispiele.ifs").string() + ":Farn";
  const fs::path tmp = fs::temp_directory_path() / ("ausgabe_bench." + std::to_string(getpid()));
  fs::create_directories(tmp);
  const std::string aus = (tmp / "bild.png").string();
  Reihe acht, sechzehn;
  for (int r = 0; r < runden; ++r) {
    for (Reihe* reihe : {&acht, &sechzehn}) {
      const std::string tiefe = reihe == &acht ? "8" : "16";
      const double g = Laufen({prog, ein, "-o", aus, "--size", "3200x2400", "--quality", "50", "--depth", tiefe});
      const double k = Laufen({prog, ein, "-o", aus, "--size", "800x600", "--quality", "800", "--depth", tiefe});
      if (g < 0 || k < 0) {
        std::fprintf(stderr, "ausgabe_bench: %s failed\n", prog.c_str());
        fs::remove_all(tmp);
        return 1;
      }
      reihe->gross.push_back(g);
      reihe->klein.push_back(k);
      reihe->quote.push_back(g / k);
    }
  }
  fs::remove_all(tmp);
  Zeigen("8 bits", acht);
  Zeigen("16 bits", sechzehn);
  return 0;
}
