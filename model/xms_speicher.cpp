// The extended-memory layer: blocks in KB and word copies over the platform's store, and the
// start-up report. Failures set XMS_Fehler to the driver's error code, as the driver would.
#include "model/xms_speicher.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/textscreen.h"
#include "platform/xms.h"

namespace farnwerk {

uint8_t XMS_Fehler = 0;

namespace {

std::vector<XMS_Platz_Geber> g_geber;  // in the order they registered

// Keeps the code where the driver's unit kept it, and returns it.
XMS_Ergebnis Ergebnis(XMS_Ergebnis e) {
  XMS_Fehler = static_cast<uint8_t>(e);
  return e;
}
constexpr uint8_t Fehler_Nicht_Vorhanden = static_cast<uint8_t>(XMS_Ergebnis::Nicht_Vorhanden);
constexpr uint8_t Fehler_Kein_Speicher = static_cast<uint8_t>(XMS_Ergebnis::Kein_Speicher);

// The figures without the HMA; below 64 KB there is nothing left to show but 0.
uint16_t Ohne_HMA(uint16_t kb) { return kb > 64 ? static_cast<uint16_t>(kb - 64) : 0; }

}  // namespace

// Packed decimal digits: high byte major, low byte two minor digits.
uint16_t XMS_BCD_Dezimal(uint16_t bcd) {
  const unsigned hoch = bcd >> 8;
  const unsigned tief = bcd & 0xFF;
  return static_cast<uint16_t>(hoch * 100 + (tief >> 4) * 10 + (tief & 0x0F));
}

std::string XMS_Versionstext(uint16_t V) {
  return std::to_string(V / 100) + "." + std::to_string(V % 100);
}

void XMS_Platz_Anmelden(XMS_Platz_Geber geber) {
  if (geber == nullptr || XMS_Platz_Angemeldet(geber)) platform::ProgramError("XMS_Platz_Anmelden: Geber doppelt");
  g_geber.push_back(geber);
}

void XMS_Platz_Abmelden(XMS_Platz_Geber geber) {
  if (!XMS_Platz_Angemeldet(geber)) platform::ProgramError("XMS_Platz_Abmelden: Geber nicht angemeldet");
  std::erase(g_geber, geber);
}

bool XMS_Platz_Angemeldet(XMS_Platz_Geber geber) {
  return std::find(g_geber.begin(), g_geber.end(), geber) != g_geber.end();
}

bool XMS_Test() {
  if (!platform::XmsInstalled()) return false;
  XMS_Fehler = 0;
  return true;
}

bool XMS_Version(uint16_t& V, uint16_t& Rev) {
  if (!platform::XmsInstalled()) {
    V = Rev = 0;
    XMS_Fehler = Fehler_Nicht_Vorhanden;
    return false;
  }
  XMS_Fehler = 0;
  V = XMS_BCD_Dezimal(platform::XmsVersionBcd());
  Rev = XMS_BCD_Dezimal(platform::XmsRevisionBcd());
  return platform::XmsHmaExists();
}

void XMS_Frei(uint16_t& Groesster, uint16_t& Gesamt) {
  XMS_Fehler = platform::XmsInstalled() ? 0 : Fehler_Nicht_Vorhanden;
  platform::XmsQueryFree(Groesster, Gesamt);
}

uint16_t XMS_Belegen(uint16_t KB) {
  if (!platform::XmsInstalled()) {
    XMS_Fehler = Fehler_Nicht_Vorhanden;
    return 0;
  }
  uint16_t handle = platform::XmsAllocate(KB);
  // What is kept only for convenience (old undo steps) gives way to a block someone needs.
  for (size_t i = 0; handle == 0 && KB != 0 && i < g_geber.size();) {
    if (g_geber[i]())
      handle = platform::XmsAllocate(KB);
    else
      ++i;
  }
  XMS_Fehler = handle == 0 ? Fehler_Kein_Speicher : 0;
  return handle;
}

XMS_Ergebnis XMS_Freigeben(uint16_t handle) {
  if (!platform::XmsInstalled()) return Ergebnis(XMS_Ergebnis::Nicht_Vorhanden);
  return Ergebnis(platform::XmsFree(handle) ? XMS_Ergebnis::Ok : XMS_Ergebnis::Handle_Ungueltig);
}

XMS_Ergebnis XMS_Kopieren(uint16_t Quelle, uintptr_t Quelloffset, uint16_t Ziel, uintptr_t Zieloffset,
                          uint32_t Worte) {
  if (!platform::XmsInstalled()) return Ergebnis(XMS_Ergebnis::Nicht_Vorhanden);
  // The driver's length is 32 bits of bytes; more words than that cannot be described.
  if (Worte > 0x7FFFFFFFu) return Ergebnis(XMS_Ergebnis::Laenge_Ungueltig);
  const bool ok = platform::XmsMove(Quelle, Quelloffset, Ziel, Zieloffset, Worte * 2u);
  return Ergebnis(ok ? XMS_Ergebnis::Ok : XMS_Ergebnis::Laenge_Ungueltig);
}

uint64_t XMS_Stempel(uint16_t handle) { return platform::XmsBlockStamp(handle); }

void XMS_Info() {
  using platform::Cp437;
  using platform::WriteLn;
  platform::ClrScr();
  WriteLn(Cp437("XMS - Installation"));
  if (!XMS_Test()) {
    WriteLn(Cp437("Kein XMS-Treiber installiert"));
    return;
  }
  uint16_t v = 0, rev = 0, groesster = 0, gesamt = 0;
  const bool hma = XMS_Version(v, rev);
  XMS_Frei(groesster, gesamt);
  WriteLn(Cp437(hma ? "Zugriff auf HMA möglich" : "Kein Zugriff auf HMA"));
  WriteLn(Cp437("XMS - Versionsnummer: " + XMS_Versionstext(v)));
  WriteLn(Cp437("Revisionsnummer: " + XMS_Versionstext(rev)));
  WriteLn(Cp437("Gesamt(incl.HMA): " + std::to_string(gesamt) + "   größter Block: " +
                std::to_string(groesster)));
  WriteLn(Cp437("Gesamt(ohne HMA): " + std::to_string(Ohne_HMA(gesamt)) + "   größter Block: " +
                std::to_string(Ohne_HMA(groesster))));
  WriteLn("");
}

}  // namespace farnwerk
