// Farnwerk on the headless backend as a process of its own, for whole-program tests that need
// one (signals, kills). Usage: farnwerk_kopflos SKRIPT [MARKE], in a run directory.
//
// SKRIPT holds one input event a line: "M dx dy", "D button", "U button" or "K code". Once the
// program has taken the last event and polled a while longer, the file MARKE (default "bereit")
// appears in the current directory; the program then keeps polling, as a user's editor waits, until it ends or
// is ended. With FARNWERK_KOPFLOS_SCHIRM set, the screen as shown (with the live picture, once it
// rests) is written to that PNG just before the mark appears: the browser test compares its
// canvas with it.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/start.h"
#include "overlaid/bild_dienste.h"
#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/headless.h"

namespace pf = farnwerk::platform;

namespace {

constexpr int kNachlauf = 2000;  // polls after the last event: the command it ended has returned
int g_nachlauf = 0;
const char* g_marke = "bereit";

const char* g_schirm = nullptr;

void Pumpen(pf::QueryKind kind) {
  pf::HeadlessBackend()->pump(kind);
  if (!pf::ScriptFinished() || g_nachlauf > kNachlauf) return;
  if (g_nachlauf == kNachlauf && g_schirm != nullptr && !farnwerk::Bild_Ruht()) return;
  if (++g_nachlauf > kNachlauf) {
    if (g_schirm != nullptr) pf::WriteShownScreenPng(g_schirm);
    std::ofstream(g_marke) << "1\n";
  }
}

bool Lesen(const char* pfad, std::vector<pf::ScriptEvent>& events) {
  std::ifstream in(pfad);
  if (!in) return false;
  std::string zeile;
  while (std::getline(in, zeile)) {
    std::istringstream z(zeile);
    char art = 0;
    z >> art;
    pf::ScriptEvent e{pf::ScriptEvent::Move};
    int a = 0;
    switch (art) {
      case 'M': z >> e.dx >> e.dy; break;
      case 'D': e.kind = pf::ScriptEvent::Down; z >> e.button; break;
      case 'U': e.kind = pf::ScriptEvent::Up; z >> e.button; break;
      case 'K': e.kind = pf::ScriptEvent::Key; z >> a; e.key = static_cast<uint8_t>(a); break;
      default: return false;
    }
    if (z.fail()) return false;
    events.push_back(e);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<pf::ScriptEvent> events;
  if (argc < 2 || argc > 3 || !Lesen(argv[1], events)) {
    std::fprintf(stderr, "usage: farnwerk_kopflos SKRIPT [MARKE] (lines M dx dy | D b | U b | K code)\n");
    return 2;
  }
  if (argc == 3) g_marke = argv[2];
  g_schirm = std::getenv("FARNWERK_KOPFLOS_SCHIRM");
  const pf::Backend* h = pf::HeadlessBackend();
  static const pf::Backend kKopflos = {"kopflos", h->open, h->close, &Pumpen,
                                       h->watched, h->holdPointer, h->placePointer};
  pf::UseBackend(&kKopflos);
  pf::SetScript(events);
  // Waits like a user's editor; the limit only keeps a forgotten process from running forever.
  pf::SetIdlePollLimit(INT_MAX);
  return pf::RunProgram(farnwerk::Farnwerk_Programm);
}
