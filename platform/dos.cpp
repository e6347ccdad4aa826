// DOS services on the host: program end with an exit-procedure chain, directory lookup, typed
// and text files, an atomic file replace, a fixed random generator and the clock.
//
//   Program end      Halt, RunError, AddExitProc, RunProgram
//   Directories      DirectoryExists, ListDirectory
//   Typed files      ResetTyped .. CloseTyped, WriteFileAtomically
//   Text files       ResetText .. CloseText
//   Random, time     Randomize .. DelayMs
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/zwischendateien.h"

namespace farnwerk::platform {

// Program end ---------------------------------------------------------------------------------

namespace {

std::vector<ExitProc>& ExitChain() {
  static std::vector<ExitProc> chain;
  return chain;
}

const char* RunErrorText(int code) {
  switch (code) {
    case 2: return "Datei nicht gefunden";
    case 3: return "Pfad nicht gefunden";
    case 5: return "Zugriff verweigert";
    case 100: return "Lesefehler";
    case 101: return "Schreibfehler";
    case 102: return "Datei nicht zugewiesen";
    case 103: return "Datei nicht geöffnet";
    case 104: return "Datei nicht zum Lesen geöffnet";
    case 105: return "Datei nicht zum Schreiben geöffnet";
    default: return nullptr;
  }
}

// Runs the chain last added first. An exit procedure that halts sets the new code and the rest
// still run; one that adds a procedure has it run next.
void RunExitProcs(int& code) {
  auto& chain = ExitChain();
  while (!chain.empty()) {
    ExitProc proc = chain.back();
    chain.pop_back();
    try {
      proc();
    } catch (const ProgramHalt& h) {
      code = h.code;
    }
  }
}

}  // namespace

void Halt(int code) { throw ProgramHalt{code}; }

void RunError(int code, const std::string& fileName) {
  std::string line = "Laufzeitfehler " + std::to_string(code);
  if (const char* text = RunErrorText(code)) line += std::string(": ") + text;
  if (!fileName.empty()) {
    std::string name = fileName;
    // The message stays one line whatever the name holds.
    for (char& c : name) {
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    line += " in Datei " + name;
  }
  line += "\n";
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  Halt(code);
}

void HaltNow(int code) {
  RunExitProcs(code);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

void ProgramError(const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "Programmfehler: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

void AddExitProc(ExitProc proc) {
  if (proc != nullptr) ExitChain().push_back(proc);
}

int RunProgram(void (*body)()) {
  int code = 0;
  try {
    if (body != nullptr) body();
  } catch (const ProgramHalt& h) {
    code = h.code;
  } catch (...) {
    // Anything else (a test harness failure) still gets the exit procedures, then goes on up.
    RunExitProcs(code);
    throw;
  }
  RunExitProcs(code);
  return code;
}

// Directories ---------------------------------------------------------------------------------

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool SameButCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The entry of dir that matches name but for case, the smallest in sort order; "" for none.
std::string CaseMatch(const std::string& dir, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(dir), ec);
  std::string best;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameButCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  return best;
}

}  // namespace

std::string DosPath(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::string done;  // the resolved parts so far, ending in '/' unless empty
  size_t pos = 0;
  if (path[0] == '/') {
    done = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    const size_t slash = path.find('/', pos);
    const std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    std::string found = part;
    if (!part.empty() && part != "." && part != ".." && !Exists(done + part)) {
      found = CaseMatch(done, part);
      // No match: this part and the rest stay as written.
      if (found.empty()) return done + path.substr(pos);
    }
    done += found;
    if (slash == std::string::npos) break;
    done += '/';
    pos = slash + 1;
  }
  return done;
}

bool DirectoryExists(const std::string& name) {
  if (name.empty()) return false;
  struct stat st {};
  const std::string path = DosPath(name);
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListDirectory(const std::string& dir, std::string* names, size_t max, size_t& count) {
  count = 0;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : fs::path(DosPath(dir)), ec);
  if (ec) return false;
  std::vector<std::string> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    std::error_code typeError;
    if (it->is_regular_file(typeError)) found.push_back(it->path().filename().string());
  }
  std::sort(found.begin(), found.end());
  count = std::min(max, found.size());
  if (names != nullptr) {
    std::copy(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count), names);
  } else {
    count = 0;
  }
  return true;
}

// Typed files ---------------------------------------------------------------------------------

std::FILE* OpenRegularForReading(const std::string& path) {
  // Opened without blocking, so a pipe without a writer does not hang the open; what is not a
  // regular file (a pipe, a device such as /dev/zero, a directory) is closed again unread.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) ::close(fd);
  return f;
}

namespace {

std::FILE* OpenForReading(const std::string& name) { return OpenRegularForReading(DosPath(name)); }

}  // namespace

bool ResetTyped(TypedFile& file, const std::string& name, size_t recordSize) {
  CloseTyped(file);
  file.name = name;
  file.recordSize = recordSize;
  if (recordSize == 0) return false;
  file.f = OpenForReading(name);
  return file.f != nullptr;
}

bool RewriteTyped(TypedFile& file, const std::string& name, size_t recordSize) {
  CloseTyped(file);
  file.name = name;
  file.recordSize = recordSize;
  if (recordSize == 0) return false;
  file.f = std::fopen(DosPath(name).c_str(), "wb");
  return file.f != nullptr;
}

bool ReadRecord(TypedFile& file, void* record) {
  if (file.f == nullptr || record == nullptr || file.recordSize == 0) return false;
  return std::fread(record, 1, file.recordSize, file.f) == file.recordSize;
}

void ReadRecordChecked(TypedFile& file, void* record) {
  if (ReadRecord(file, record)) return;
  const std::string name = file.name;
  CloseTyped(file);
  RunError(100, name);
}

bool WriteRecord(TypedFile& file, const void* record) {
  if (file.f == nullptr || record == nullptr || file.recordSize == 0) return false;
  return std::fwrite(record, 1, file.recordSize, file.f) == file.recordSize;
}

bool CloseTyped(TypedFile& file) {
  if (file.f == nullptr) return true;
  const bool ok = std::fclose(file.f) == 0;
  file.f = nullptr;
  return ok;
}

bool FollowLinks(const std::string& path, std::string& target, int* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  for (int tiefe = 0; fs::is_symlink(fs::symlink_status(p, ec)); ++tiefe) {
    const fs::path weiter = tiefe < 40 ? fs::read_symlink(p, ec) : fs::path();
    if (tiefe == 40 || ec) {
      if (error != nullptr) *error = tiefe == 40 ? ELOOP : (ec.value() != 0 ? ec.value() : EIO);
      return false;
    }
    p = weiter.is_absolute() ? weiter : p.parent_path() / weiter;
  }
  target = p.string();
  if (error != nullptr) *error = 0;
  return true;
}

bool WriteFileAtomically(const std::string& name, const void* data, size_t size, int* error) {
  int err = 0;
  // The errno of the first step that failed; the later ones must not overwrite it.
  auto fail = [&err](int e) {
    if (err == 0) err = e != 0 ? e : EIO;
  };
  auto done = [&err, error](bool ok) {
    if (error != nullptr) *error = ok ? 0 : err;
    return ok;
  };
  if (name.empty() || (data == nullptr && size != 0)) {
    fail(EINVAL);
    return done(false);
  }
  namespace fs = std::filesystem;
  std::string path;
  if (int e = 0; !FollowLinks(DosPath(name), path, &e)) {
    fail(e);
    return done(false);
  }
  // Only a file is replaced: a rename would put the new file in place of a directory, a pipe
  // or a device of the same name.
  if (struct stat vorher {}; stat(path.c_str(), &vorher) == 0 && !S_ISREG(vorher.st_mode)) {
    fail(S_ISDIR(vorher.st_mode) ? EISDIR : EINVAL);
    return done(false);
  }
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temp;
  const int fd = CreateTemp(path, temp);
  if (fd < 0) {
    fail(errno);
    return done(false);
  }
  bool ok = true;

  // mkstemp makes the file private; give it the mode the old file had, or the usual one.
  struct stat old {};
  mode_t mode;
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) {
    fail(errno);
    ok = false;
  }

  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      ok = false;
    } else {
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  if (ok && fsync(fd) != 0) {
    fail(errno);
    ok = false;
  }
  // Renamed while it is still open and locked, so no cleaner takes it for a dead writer's.
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    fail(errno);
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  ForgetTemp(temp);
  if (::close(fd) != 0 && ok) {
    // The data was synced before the rename; a late close error still says the write failed.
    fail(errno);
    ok = false;
  }
  if (!ok) return done(false);
  // Make the rename itself durable; a failure here leaves a complete file either way.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    fsync(dirFd);
    ::close(dirFd);
  }
  return done(true);
}

std::string ErrnoText(int error) {
  const char* text = "Fehler des Systems";
  switch (error) {
    case EACCES:
    case EPERM: text = "keine Schreibberechtigung"; break;
    case EROFS: text = "Datenträger ist schreibgeschützt"; break;
    case ENOSPC:
    case EDQUOT: text = "Datenträger ist voll"; break;
    case EFBIG: text = "Datei wird zu groß"; break;
    case ENOENT:
    case ENOTDIR: text = "Verzeichnis fehlt"; break;
    case EISDIR: text = "dort steht ein Verzeichnis"; break;
    case EIO: text = "Schreibfehler des Datenträgers"; break;
    // The writers' answer for a pipe, a device or a socket in the file's place.
    case EINVAL: text = "keine gewöhnliche Datei"; break;
    case ELOOP: text = "zu viele symbolische Verweise"; break;
    case ENAMETOOLONG: text = "Dateiname ist zu lang"; break;
    case EBUSY:
    case ETXTBSY: text = "Datei ist belegt"; break;
    case EMFILE:
    case ENFILE: text = "zu viele offene Dateien"; break;
    case ENOMEM: text = "nicht genug Speicher"; break;
    case ENXIO:
    case ENODEV: text = "kein solches Gerät"; break;
    case EXDEV: text = "anderer Datenträger"; break;
    default: break;
  }
  return Cp437(text);
}

std::string WriteFailureText(const std::string& path, int error) {
  struct stat st {};
  std::string target;
  const bool alt = FollowLinks(DosPath(path), target) && stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  return ErrnoText(error) + (alt ? Cp437(" (alte Datei unverändert)") : std::string());
}

bool TryLockFile(const std::string& path, int& handle) {
  handle = -1;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  handle = fd;
  return true;
}

void UnlockFile(int& handle) {
  if (handle >= 0) close(handle);  // closing releases the lock
  handle = -1;
}

// Text files ----------------------------------------------------------------------------------

bool ResetText(TextFile& file, const std::string& name) {
  CloseText(file);
  file.name = name;
  file.f = OpenForReading(name);
  return file.f != nullptr;
}

bool ReadLnText(TextFile& file, std::string& line) {
  constexpr size_t MaxLine = 255;
  line.clear();
  if (file.f == nullptr) return false;
  int c = std::fgetc(file.f);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    if (c == '\r') {
      const int next = std::fgetc(file.f);
      if (next == '\n' || next == EOF) break;
      std::ungetc(next, file.f);
    }
    if (line.size() < MaxLine) line += static_cast<char>(c);
    c = std::fgetc(file.f);
  }
  return true;
}

bool EofText(TextFile& file) {
  if (file.f == nullptr) return true;
  const int c = std::fgetc(file.f);
  if (c == EOF) return true;
  std::ungetc(c, file.f);
  return false;
}

void CloseText(TextFile& file) {
  if (file.f != nullptr) std::fclose(file.f);
  file.f = nullptr;
}

// Random numbers and time ---------------------------------------------------------------------

namespace {

// A 32-bit linear congruential generator with fixed constants, so a seeded sequence is the
// same on every machine and compiler.
uint32_t randState = 0;

uint32_t NextRandom() {
  randState = randState * 1664525u + 1013904223u;
  return randState;
}

std::chrono::steady_clock::time_point ClockStart() {
  static const auto start = std::chrono::steady_clock::now();
  return start;
}

}  // namespace

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  randState = static_cast<uint32_t>(ns) ^ static_cast<uint32_t>(static_cast<uint64_t>(ns) >> 32);
}

void RandSeed(uint32_t seed) { randState = seed; }

int Random(int n) {
  if (n <= 0) return 0;
  // The high bits of an LCG are the good ones: scale instead of taking a remainder.
  return static_cast<int>((static_cast<uint64_t>(NextRandom()) * static_cast<uint32_t>(n)) >> 32);
}

double RandomReal() { return NextRandom() / 4294967296.0; }

namespace {
bool g_simulated = false;
uint32_t g_simulatedMs = 0;
}  // namespace

void SetSimulatedClock(bool on) {
  g_simulated = on;
  g_simulatedMs = 0;
}
void AdvanceClockMs(uint32_t ms) {
  if (g_simulated) g_simulatedMs += ms;
}

uint32_t TicksMs() {
  if (g_simulated) return g_simulatedMs;
  const auto elapsed = std::chrono::steady_clock::now() - ClockStart();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void DelayMs(uint32_t ms) {
  AdvanceClockMs(ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {
void Aus_Zeit(time_t sekunden, DateTime& t) {
  struct tm l {};
  localtime_r(&sekunden, &l);
  t = DateTime{l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec};
}
}  // namespace

bool GetFileTime(const std::string& path, DateTime& t) {
  struct stat st {};
  if (stat(DosPath(path).c_str(), &st) != 0) return false;
  Aus_Zeit(st.st_mtime, t);
  return true;
}

void GetNow(DateTime& t) { Aus_Zeit(time(nullptr), t); }

}  // namespace farnwerk::platform
