// Temporary files of the atomic writers: creation under a lock, a registry the signal handlers
// can read, and the removal of those left by writers that no longer run.
#include "platform/zwischendateien.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace farnwerk::platform {

namespace {

constexpr const char kKennung[] = ".farnwerk-";
constexpr size_t kZufall = 6;  // mkstemp's XXXXXX

// Writes run one at a time in each thread; a few slots are plenty. A temporary that finds no
// slot is still removed by the next start.
constexpr int kPlaetze = 32;
constexpr size_t kPfad = 4096;
struct Platz {
  std::atomic<int> zustand{0};  // 0 free, 1 being filled, 2 holds a path
  char pfad[kPfad];
};
Platz g_plaetze[kPlaetze];

void Merken(const std::string& temp) {
  if (temp.size() >= kPfad) return;
  for (Platz& p : g_plaetze) {
    int frei = 0;
    if (!p.zustand.compare_exchange_strong(frei, 1)) continue;
    std::memcpy(p.pfad, temp.c_str(), temp.size() + 1);
    p.zustand.store(2);
    return;
  }
}

bool Gleiche_Datei(int fd, const char* pfad) {
  struct stat a {}, b {};
  return fstat(fd, &a) == 0 && stat(pfad, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool IsOurTemp(const std::string& n) {
  const size_t k = sizeof kKennung - 1;
  return n.size() > 1 + k + kZufall && n[0] == '.' &&
         n.compare(n.size() - kZufall - k, k, kKennung) == 0;
}

int CreateTemp(const std::string& target, std::string& temp) {
  namespace fs = std::filesystem;
  const fs::path ziel(target);
  const fs::path dir = ziel.has_parent_path() ? ziel.parent_path() : fs::path(".");
  // A cleaner may find the file between its creation and its lock and remove it: then the name
  // no longer leads to the locked file, and a new one is made.
  for (int versuch = 0; versuch < 8; ++versuch) {
    temp = (dir / ("." + ziel.filename().string() + kKennung + "XXXXXX")).string();
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && Gleiche_Datei(fd, temp.c_str())) {
      Merken(temp);
      return fd;
    }
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

void ForgetTemp(const std::string& temp) {
  for (Platz& p : g_plaetze) {
    if (p.zustand.load() != 2 || temp != p.pfad) continue;
    p.zustand.store(0);
    return;
  }
}

void RemoveHeldTemps() {
  for (Platz& p : g_plaetze)
    if (p.zustand.load() == 2) ::unlink(p.pfad);
}

int RemoveStaleTemps(const std::string& dir) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return 0;
  std::vector<std::string> namen;
  while (const dirent* e = readdir(d))
    if (IsOurTemp(e->d_name)) namen.push_back(e->d_name);
  closedir(d);
  int weg = 0;
  for (const std::string& n : namen) {
    const std::string pfad = (dir.empty() ? std::string(".") : dir) + "/" + n;
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat st {};
    // Held by a running writer: its lock says so. Removed only while this lock is ours and the
    // name still leads to the file locked.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        Gleiche_Datei(fd, pfad.c_str()) && ::unlink(pfad.c_str()) == 0)
      ++weg;
    ::close(fd);
  }
  return weg;
}

}  // namespace farnwerk::platform
