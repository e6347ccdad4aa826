// The colour table file: the built-in table, its byte image, reading and writing.
#include "palette/farben_tab.h"

#include <cstdlib>

#include "platform/dos.h"

namespace farnwerk {

// All 256 entries are zero until Farben_Tab_Start or another assignment fills the table.
Farben_Tab_Rec Farben_Tab{};

namespace {

// A falling ramp takes |previous - 2|, so it runs 61, 59, .. 3, 1 and ends on 1 once more.
int16_t Fallend(int16_t vorher) { return static_cast<int16_t>(std::abs(vorher - 2)); }

}  // namespace

Farben_Tab_Rec Farben_Tab_Eingebaut() {
  Farben_Tab_Rec t{};
  for (int i = 0; i <= 63; ++i) {
    const auto v = static_cast<int16_t>(63 - i);
    t[i] = {v, v, v};
  }
  t[64] = {63, 0, 0};
  for (int i = 65; i <= 95; ++i) t[i] = {63, static_cast<int16_t>(1 + 2 * (i - 65)), 0};
  // Each entry is computed from the one before, so the loops must run upwards and in this order:
  // red 63 at 95 gives 61 at 96, 1 at 126 and |1 - 2| = 1 at 127.
  for (int i = 96; i <= 127; ++i) t[i] = {Fallend(t[i - 1].r), 63, 0};
  for (int i = 128; i <= 159; ++i) t[i] = {0, 63, static_cast<int16_t>(1 + 2 * (i - 128))};
  for (int i = 160; i <= 191; ++i) t[i] = {0, Fallend(t[i - 1].g), 63};
  for (int i = 192; i <= 223; ++i) t[i] = {static_cast<int16_t>(1 + 2 * (i - 192)), 0, 63};
  for (int i = 224; i <= 255; ++i) t[i] = {63, 0, Fallend(t[i - 1].b)};
  return t;
}

// Replaces the whole table, so values loaded earlier are lost.
void Farben_Tab_Start() { Farben_Tab = Farben_Tab_Eingebaut(); }

std::array<uint8_t, Farben_Tab_Groesse> Farben_Tab_Kodieren(const Farben_Tab_Rec& tab) {
  std::array<uint8_t, Farben_Tab_Groesse> bytes{};
  size_t pos = 0;
  // Going through uint16_t keeps the bits of a negative value: -2 becomes 0xFFFE, stored as FE FF.
  // 256 entries of three values fill the 1,536 bytes exactly.
  auto put = [&](int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    bytes[pos++] = static_cast<uint8_t>(u & 0xFF);
    bytes[pos++] = static_cast<uint8_t>(u >> 8);
  };
  for (const Farb_Eintrag& e : tab) {
    put(e.r);
    put(e.g);
    put(e.b);
  }
  return bytes;
}

Farben_Tab_Rec Farben_Tab_Dekodieren(const uint8_t* bytes) {
  Farben_Tab_Rec tab{};
  size_t pos = 0;
  // Each call moves pos on by two, so the reads below must keep the order r, g, b used in
  // encoding.
  auto get = [&]() {
    const auto u = static_cast<uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    pos += 2;
    return static_cast<int16_t>(u);
  };
  for (Farb_Eintrag& e : tab) {
    e.r = get();
    e.g = get();
    e.b = get();
  }
  return tab;
}

Farben_Tab_Ergebnis Farben_Tab_Lesen(const std::string& name, Farben_Tab_Rec& tab) {
  platform::TypedFile file;
  if (!platform::ResetTyped(file, name, Farben_Tab_Groesse)) {
    return Farben_Tab_Ergebnis::NichtGefunden;
  }
  std::array<uint8_t, Farben_Tab_Groesse> bytes{};
  const bool whole = platform::ReadRecord(file, bytes.data());
  // Closed before the result is checked, so a short file is closed too.
  platform::CloseTyped(file);
  if (!whole) return Farben_Tab_Ergebnis::ZuKurz;
  // Decoded only from a complete record, which keeps tab untouched on both failure paths.
  tab = Farben_Tab_Dekodieren(bytes.data());
  return Farben_Tab_Ergebnis::Ok;
}

bool Farben_Tab_Schreiben(const std::string& name, const Farben_Tab_Rec& tab, int* fehler) {
  const auto bytes = Farben_Tab_Kodieren(tab);
  return platform::WriteFileAtomically(name, bytes.data(), bytes.size(), fehler);
}

}  // namespace farnwerk
