// End signals: the handler notes the signal or ends the process; nothing else is safe there.
#include "platform/signale.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/zwischendateien.h"

namespace farnwerk::platform {

namespace {

constexpr int kSignale[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kAnzahl = sizeof kSignale / sizeof kSignale[0];

// Lock-free atomics: the handler may run on any thread of the process.
std::atomic<int> g_received{0};
std::atomic<bool> g_deferred{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

struct sigaction g_previous[kAnzahl];
bool g_installed = false;

// The watchdog: a program stuck in a loop that polls no input never gets to act on a deferred
// signal. A thread woken by the handler (sem_post is safe there) ends the process when the
// program has not taken the signal within the grace; the copy of the last interval stands then.
constexpr auto kGnadenfrist = std::chrono::seconds(5);
std::atomic<bool> g_taken{false};
sem_t g_wecker;
pid_t g_waechter_pid = 0;  // the process whose watchdog runs (a forked child has none)

void Waechter() {
  for (;;) {
    while (sem_wait(&g_wecker) != 0) {
    }
    const auto bis = std::chrono::steady_clock::now() + kGnadenfrist;
    while (std::chrono::steady_clock::now() < bis) {
      if (g_taken.load() || g_received.load() == 0 || !g_deferred.load()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!g_taken.load() && g_received.load() != 0 && g_deferred.load()) {
      RemoveHeldTemps();
      _exit(0);
    }
  }
}

void Waechter_Starten() {
  if (g_waechter_pid == getpid()) return;
  if (sem_init(&g_wecker, 0, 0) != 0) return;
  g_waechter_pid = getpid();
  std::thread(Waechter).detach();
}

extern "C" void OnEndSignal(int sig) {
  if (!g_deferred.load()) {
    RemoveHeldTemps();
    _exit(0);
  }
  int none = 0;
  if (g_received.compare_exchange_strong(none, sig) && g_waechter_pid == getpid()) sem_post(&g_wecker);
}

}  // namespace

void InstallEndSignals() {
  if (g_installed) return;
  g_received = 0;
  g_deferred = false;
  g_taken = false;
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  // Interrupted system calls go on; the program looks at the note at its next input query.
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < kAnzahl; ++i) sigaction(kSignale[i], &sa, &g_previous[i]);
  g_installed = true;
}

void RestoreEndSignals() {
  if (!g_installed) return;
  for (int i = 0; i < kAnzahl; ++i) sigaction(kSignale[i], &g_previous[i], nullptr);
  g_installed = false;
  g_deferred = false;
  g_received = 0;
  g_taken = false;
}

void DeferEndSignals(bool on) {
  if (on) Waechter_Starten();
  g_deferred = on;
}

void TakeEndSignal() { g_taken = true; }

namespace {

extern "C" void OnEndSignalRemovingTemps(int sig) {
  RemoveHeldTemps();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void InstallTempRemovalOnEndSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnEndSignalRemovingTemps;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignale) sigaction(s, &sa, nullptr);
}

int EndSignalReceived() { return g_received.load(); }

}  // namespace farnwerk::platform
