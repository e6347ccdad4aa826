// End signals: the handler notes the signal or ends the process; nothing else is safe there.
#include "platform/signale.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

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

extern "C" void OnEndSignal(int sig) {
  if (!g_deferred.load()) _exit(0);
  int none = 0;
  g_received.compare_exchange_strong(none, sig);
}

}  // namespace

void InstallEndSignals() {
  if (g_installed) return;
  g_received = 0;
  g_deferred = false;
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
}

void DeferEndSignals(bool on) { g_deferred = on; }

int EndSignalReceived() { return g_received.load(); }

}  // namespace farnwerk::platform
