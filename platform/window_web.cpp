// The browser backend: the only file that names emscripten's html5 API.
//
// The program runs in a worker thread, so its blocking loops stay as they are; the browser's
// events arrive on the page's own thread. Their handlers (registered to run there, so they can
// keep a key from the browser) only queue what happened; the program's pump takes the queue.
// The 800 x 600 indexed screen and the picture layer are put to the canvas, at most 60 times a
// second, and only when the screen changed.
//
// A page cannot place the pointer. The system pointer is hidden over the canvas and motion is
// counted from the pointer's own steps, so the program's cursor moves with the hand from
// wherever the program put it; a pointer that enters the canvas brings the cursor to itself.
// While a command holds the mouse the canvas asks for pointer lock, so a drag follows the hand
// beyond the canvas's edge.
//
//   Events                Einreihen, Knopf_Bit, Bei_Maus, Erweiterter_Code, Einfacher_Code
//   State
//   Presenting            Zeigen
//   Keys and the pointer  Addiert, Logisch, Anwenden, Titel_Setzen
//   Pump                  WebPump
//   The backend table     Austausch_Moeglich, Hochladen_Anbieten, Herunterladen_Anbieten
#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/austausch.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/input_state.h"
#include "platform/keyboard.h"
#include "platform/present.h"

namespace farnwerk::platform {

namespace {

constexpr const char* kCanvas = "#canvas";

// Events ------------------------------------------------------------------------------------------

// What a handler on the page's thread saw, for the program's pump.
struct Ereignis {
  enum Art : uint8_t { Bewegung, Betreten, Verlassen, Taste, Zeichen, Knopf_Ab, Knopf_Auf, Fokus_Weg, Rad } art = Bewegung;
  double x = 0, y = 0;  // Bewegung: the step in canvas pixels; Betreten: where, in logical pixels
  uint16_t code = 0;    // Taste: a DOS code (below 256: after a 0 when erweitert) or a shortcut
  bool erweitert = false;
  bool umschalt = false, wiederholt = false;  // Taste, Zeichen: Shift held; the keyboard's repeat
  unsigned knopf = 0;
  int rad = 0;  // Rad: notches, positive away from the user
  std::string text;  // Zeichen: UTF-8
};

std::mutex g_mutex;
std::vector<Ereignis> g_ereignisse;  // guarded by g_mutex
std::atomic<bool> g_halten{false};    // the program holds the mouse
std::atomic<bool> g_gesperrt{false};  // the pointer is locked to the canvas
std::atomic<double> g_css_w{ScreenWidth}, g_css_h{ScreenHeight};

void Einreihen(Ereignis e) {
  std::lock_guard<std::mutex> l(g_mutex);
  g_ereignisse.push_back(std::move(e));
}

unsigned Knopf_Bit(unsigned short b) {
  switch (b) {
    case 0: return 1;  // left
    case 2: return 2;  // right
    case 1: return 4;  // middle
    default: return 0;
  }
}

EM_BOOL Bei_Maus(int typ, const EmscriptenMouseEvent* e, void*) {
  switch (typ) {
    case EMSCRIPTEN_EVENT_MOUSEMOVE: {
      Ereignis ev; ev.art = Ereignis::Bewegung;
      ev.x = e->movementX;
      ev.y = e->movementY;
      Einreihen(ev);
      return EM_TRUE;
    }
    case EMSCRIPTEN_EVENT_MOUSEENTER: {
      Ereignis ev; ev.art = Ereignis::Betreten;
      ev.x = e->targetX * ScreenWidth / g_css_w.load();
      ev.y = e->targetY * ScreenHeight / g_css_h.load();
      Einreihen(ev);
      return EM_TRUE;
    }
    case EMSCRIPTEN_EVENT_MOUSELEAVE: {
      Ereignis ev;
      ev.art = Ereignis::Verlassen;
      Einreihen(ev);
      return EM_TRUE;
    }
    case EMSCRIPTEN_EVENT_MOUSEDOWN: {
      // A press is a user's gesture: the one moment a page may lock the pointer.
      if (g_halten.load() && !g_gesperrt.load()) emscripten_request_pointerlock(kCanvas, EM_FALSE);
      Ereignis ev; ev.art = Ereignis::Knopf_Ab;
      ev.knopf = Knopf_Bit(e->button);
      Einreihen(ev);
      return EM_TRUE;
    }
    case EMSCRIPTEN_EVENT_MOUSEUP: {
      Ereignis ev; ev.art = Ereignis::Knopf_Auf;
      ev.knopf = Knopf_Bit(e->button);
      Einreihen(ev);
      return EM_TRUE;
    }
    default: return EM_FALSE;
  }
}

// The scan code DOS gives after a 0 for an extended key, or 0 when the key is not one.
uint8_t Erweiterter_Code(const char* key) {
  static const struct {
    const char* name;
    uint8_t scan;
  } tafel[] = {{"Home", kHome},     {"ArrowUp", kUp},     {"PageUp", kPgUp}, {"ArrowLeft", kLeft},
               {"ArrowRight", kRight}, {"End", kEnd},    {"ArrowDown", kDown}, {"PageDown", kPgDn},
               {"Insert", kIns},    {"Delete", kDel}};
  for (const auto& t : tafel)
    if (std::strcmp(key, t.name) == 0) return t.scan;
  if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    const int n = key[2] == 0 ? key[1] - '0' : (key[1] == '1' && key[2] == '0' && key[3] == 0 ? 10 : 0);
    if (n >= 1 && n <= 10) return static_cast<uint8_t>(kF1 + n - 1);
  }
  return 0;
}

uint8_t Einfacher_Code(const char* key) {
  if (std::strcmp(key, "Enter") == 0) return kEnter;
  if (std::strcmp(key, "Escape") == 0) return kEsc;
  if (std::strcmp(key, "Backspace") == 0) return kBackspace;
  if (std::strcmp(key, "Tab") == 0) return 9;
  return 0;
}

// One character of text: a key whose name is a single UTF-8 character.
bool Ist_Zeichen(const char* key) {
  const unsigned char c = static_cast<unsigned char>(key[0]);
  if (c == 0) return false;
  const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return std::strlen(key) == n;
}

EM_BOOL Bei_Taste(int, const EmscriptenKeyboardEvent* e, void*) {
  // Ctrl+F10 lets go of a locked pointer.
  if (e->ctrlKey && std::strcmp(e->key, "F10") == 0) {
    emscripten_exit_pointerlock();
    return EM_TRUE;
  }
  // Ctrl (not with Alt, which is AltGr on German keyboards) and a letter of the layout: a
  // shortcut; a held key's repeats do not fire it again.
  if (e->ctrlKey && !e->altKey && Ist_Zeichen(e->key) && std::isalpha(static_cast<unsigned char>(e->key[0]))) {
    if (!e->repeat) {
      Ereignis ev; ev.art = Ereignis::Taste;
      ev.code = ShortcutEntry(static_cast<char>(std::toupper(static_cast<unsigned char>(e->key[0]))), e->shiftKey);
      Einreihen(ev);
    }
    return EM_TRUE;  // the browser's own Ctrl+S, Ctrl+W … stay out
  }
  if (uint8_t scan = Erweiterter_Code(e->key)) {
    Ereignis ev; ev.art = Ereignis::Taste;
    ev.code = scan;
    ev.erweitert = true;
    ev.umschalt = e->shiftKey;
    ev.wiederholt = e->repeat;
    Einreihen(ev);
    return EM_TRUE;
  }
  if (uint8_t code = Einfacher_Code(e->key)) {
    Ereignis ev; ev.art = Ereignis::Taste;
    ev.code = code;
    Einreihen(ev);
    return EM_TRUE;
  }
  // Text, also AltGr's (which some systems report as Ctrl+Alt).
  if ((!e->ctrlKey || e->altKey) && Ist_Zeichen(e->key)) {
    Ereignis ev; ev.art = Ereignis::Zeichen;
    ev.text = e->key;
    ev.wiederholt = e->repeat;
    Einreihen(ev);
    return EM_TRUE;
  }
  return EM_FALSE;
}

EM_BOOL Bei_Rad(int, const EmscriptenWheelEvent* e, void*) {
  // A notch is about 100 pixels of scrolling (or a line, or a page); deltaY grows towards the
  // user, the notches away from the user.
  const double d = e->deltaMode == DOM_DELTA_PIXEL ? e->deltaY / 100 : e->deltaY;
  static double rest = 0;
  rest -= d;
  const int n = static_cast<int>(std::trunc(rest));
  rest -= n;
  if (n != 0) {
    Ereignis ev;
    ev.art = Ereignis::Rad;
    ev.rad = n;
    Einreihen(ev);
  }
  return EM_TRUE;  // the page itself does not scroll
}

EM_BOOL Bei_Sperre(int, const EmscriptenPointerlockChangeEvent* e, void*) {
  g_gesperrt.store(e->isActive != 0);
  return EM_TRUE;
}

EM_BOOL Bei_Fokus(int, const EmscriptenFocusEvent*, void*) {
  Ereignis ev; ev.art = Ereignis::Fokus_Weg; Einreihen(ev);
  return EM_TRUE;
}

EM_BOOL Bei_Groesse(int, const EmscriptenUiEvent*, void*) {
  double w = 0, h = 0;
  if (emscripten_get_element_css_size(kCanvas, &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w > 0 && h > 0) {
    g_css_w.store(w);
    g_css_h.store(h);
  }
  return EM_FALSE;
}

// State ------------------------------------------------------------------------------------------

struct WebState {
  bool offen = false;
  bool gezeigt = false;
  uint64_t generation = 0;
  double zuletzt = 0;  // ms of the last present
  bool cursor_bekannt = false;
  int cursor_x = 0, cursor_y = 0;  // where the program's cursor will stand
  double rest_x = 0, rest_y = 0;   // motion not yet worth a logical pixel
  std::string titel;
  std::vector<uint32_t> palette = std::vector<uint32_t>(256);
  std::vector<uint32_t> pixel = std::vector<uint32_t>(static_cast<size_t>(ScreenWidth) * ScreenHeight);
};

WebState w;

// Presenting -------------------------------------------------------------------------------------

void Zeigen() {
  const uint64_t g = ScreenGeneration();
  if (w.gezeigt && g == w.generation) return;
  const double jetzt = emscripten_get_now();
  if (w.gezeigt && jetzt - w.zuletzt < 1000.0 / 60) return;
  for (int i = 0; i < 256; ++i) w.palette[i] = PaletteArgb(i);
  ConvertToArgb(ScreenPixels(), w.palette.data(), w.pixel.data(), w.pixel.size());
  ApplyPictureLayer(w.pixel.data(), ScreenWidth);
  // ARGB words to the canvas's bytes R, G, B, A.
  for (uint32_t& p : w.pixel)
    p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16) | 0xFF000000u;
  // The canvas lives on the page's thread; it gets a copy, as ImageData takes no shared memory.
  MAIN_THREAD_EM_ASM(
      {
        var c = Module['canvas'];
        if (!c) return;
        var ctx = c.getContext('2d');
        var daten = new Uint8ClampedArray(HEAPU8.slice($0, $0 + $1 * $2 * 4));
        ctx.putImageData(new ImageData(daten, $1, $2), 0, 0);
      },
      w.pixel.data(), ScreenWidth, ScreenHeight);
  w.gezeigt = true;
  w.generation = g;
  w.zuletzt = jetzt;
}

// Keys and the pointer ---------------------------------------------------------------------------

int32_t Addiert(int32_t zaehler, int d) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(zaehler) + static_cast<uint32_t>(d)));
}

// Canvas pixels to logical pixels, the rest carried.
int Logisch(double d, double& rest, double css, int logisch) {
  rest += d * logisch / css;
  const double q = std::trunc(rest);
  rest -= q;
  return static_cast<int>(q);
}

bool Anwenden(const Ereignis& e) {
  InputState& in = Input();
  switch (e.art) {
    case Ereignis::Bewegung: {
      const int dx = Logisch(e.x, w.rest_x, g_css_w.load(), ScreenWidth);
      const int dy = Logisch(e.y, w.rest_y, g_css_h.load(), ScreenHeight);
      in.mickeyX = Addiert(in.mickeyX, dx);
      in.mickeyY = Addiert(in.mickeyY, dy);
      w.cursor_x += dx;
      w.cursor_y += dy;
      return dx != 0 || dy != 0;
    }
    case Ereignis::Verlassen:
      if (g_gesperrt.load()) return false;
      in.pointerOutside = true;
      return true;
    case Ereignis::Rad:
      in.wheel += e.rad;
      return true;
    case Ereignis::Betreten: {
      if (g_gesperrt.load()) return false;
      in.pointerOutside = false;
      const int x = static_cast<int>(std::floor(e.x)), y = static_cast<int>(std::floor(e.y));
      if (w.cursor_bekannt) {
        in.mickeyX = Addiert(in.mickeyX, x - w.cursor_x);
        in.mickeyY = Addiert(in.mickeyY, y - w.cursor_y);
      }
      w.cursor_bekannt = true;
      w.cursor_x = x;
      w.cursor_y = y;
      w.rest_x = w.rest_y = 0;
      return true;
    }
    case Ereignis::Taste: {
      // An extended key's code carries Shift and the repeat; the 0 before it the repeat.
      const uint16_t wdh = e.wiederholt ? kKeyRepeat : 0;
      if (e.erweitert) in.keys.push_back(wdh);
      in.keys.push_back(e.erweitert ? static_cast<uint16_t>(e.code | (e.umschalt ? kKeyShift : 0) | wdh) : e.code);
      return true;
    }
    case Ereignis::Zeichen:
      for (char c : Cp437(e.text))
        in.keys.push_back(static_cast<uint16_t>(static_cast<uint8_t>(c) | (e.wiederholt ? kKeyRepeat : 0)));
      return true;
    case Ereignis::Knopf_Ab:
      if (!e.knopf) return false;
      PressButtons(e.knopf);
      return true;
    case Ereignis::Knopf_Auf:
      if (!e.knopf || !(in.buttons & e.knopf)) return false;
      ReleaseButtons(e.knopf);
      return true;
    case Ereignis::Fokus_Weg:
      in.buttons = 0;  // a release outside the page never reaches us
      in.pendingUp = 0;
      return true;
  }
  return false;
}

void Titel_Setzen() {
  const std::string& t = WindowTitle();
  if (t.empty() || t == w.titel) return;
  emscripten_set_window_title(t.c_str());
  w.titel = t;
}

// Pump -------------------------------------------------------------------------------------------

void WebPump(QueryKind kind) {
  if (!w.offen) {
    usleep(1000);
    return;
  }
  Titel_Setzen();
  bool geaendert = false;
  if (kind == QueryKind::Buttons && ApplyHeldReleases()) geaendert = true;
  std::vector<Ereignis> neu;
  {
    std::lock_guard<std::mutex> l(g_mutex);
    neu.swap(g_ereignisse);
  }
  for (const Ereignis& e : neu) geaendert = Anwenden(e) || geaendert;
  const double vorher = w.zuletzt;
  Zeigen();
  if (w.zuletzt != vorher) geaendert = true;
  if (kind == QueryKind::Buttons) ButtonsQueried();
  if (!geaendert) usleep(1000);  // an idle program uses no core
}

// The backend table -----------------------------------------------------------------------------

int WebOpen() {
  if (w.offen) return grOk;
  if (emscripten_set_canvas_element_size(kCanvas, ScreenWidth, ScreenHeight) != EMSCRIPTEN_RESULT_SUCCESS)
    return grNotDetected;
  // Twice the size on a large screen, as the desktop window; whole pixels either way.
  const int faktor = MAIN_THREAD_EM_ASM_INT({ return (window.innerWidth >= 1700 && window.innerHeight >= 1300) ? 2 : 1; });
  emscripten_set_element_css_size(kCanvas, ScreenWidth * faktor, ScreenHeight * faktor);
  g_css_w.store(ScreenWidth * faktor);
  g_css_h.store(ScreenHeight * faktor);
  const pthread_t seite = EM_CALLBACK_THREAD_CONTEXT_MAIN_BROWSER_THREAD;
  emscripten_set_mousemove_callback_on_thread(kCanvas, nullptr, EM_TRUE, Bei_Maus, seite);
  emscripten_set_mouseenter_callback_on_thread(kCanvas, nullptr, EM_TRUE, Bei_Maus, seite);
  emscripten_set_mouseleave_callback_on_thread(kCanvas, nullptr, EM_TRUE, Bei_Maus, seite);
  emscripten_set_mousedown_callback_on_thread(kCanvas, nullptr, EM_TRUE, Bei_Maus, seite);
  emscripten_set_wheel_callback_on_thread(kCanvas, nullptr, EM_FALSE, Bei_Rad, seite);
  emscripten_set_mouseup_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, Bei_Maus, seite);
  emscripten_set_keydown_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, Bei_Taste, seite);
  emscripten_set_pointerlockchange_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE,
                                                      Bei_Sperre, seite);
  emscripten_set_blur_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, Bei_Fokus, seite);
  emscripten_set_resize_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, Bei_Groesse, seite);
  // The context menu would take the right button's click.
  MAIN_THREAD_EM_ASM({
    var c = Module['canvas'];
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    c.style.cursor = 'none';
    c.style.imageRendering = 'pixelated';
  });
  w.offen = true;
  Titel_Setzen();
  Zeigen();
  return grOk;
}

void WebClose() {
  if (g_gesperrt.load()) emscripten_exit_pointerlock();
  g_halten.store(false);
  w = WebState{};
}

bool WebWatched() { return true; }

void WebHold(bool on) {
  g_halten.store(on);
  if (on) {
    // Granted at the next press or release on the page, if the browser allows it.
    emscripten_request_pointerlock(kCanvas, EM_TRUE);
  } else if (g_gesperrt.load()) {
    emscripten_exit_pointerlock();
  }
}

// A page cannot put the pointer anywhere: the program's cursor stands where it says, and the
// pointer's steps move it from there.
void WebPlace(int x, int y) {
  w.cursor_bekannt = true;
  w.cursor_x = x;
  w.cursor_y = y;
  Input().mickeyX = Input().mickeyY = 0;
}

const Backend kWeb = {"web", WebOpen, WebClose, WebPump, WebWatched, WebHold, WebPlace};

}  // namespace

// The page's panels (web/vorlauf.js) do the work on the page's thread.
bool Austausch_Moeglich() { return true; }
void Hochladen_Anbieten() { MAIN_THREAD_ASYNC_EM_ASM({ Module['farnwerkHochladen'](); }); }
void Herunterladen_Anbieten() { MAIN_THREAD_ASYNC_EM_ASM({ Module['farnwerkHerunterladen'](); }); }

// The window of this build is the browser's canvas.
const Backend* WindowBackend() { return &kWeb; }

}  // namespace farnwerk::platform
