// The thin layer over the extended-memory store: blocks by size in KB, word copies, and the
// start-up report.
#pragma once

#include <cstdint>
#include <string>

namespace farnwerk {

// What a store call did: the driver's error codes, as a type. Every call also leaves its code in
// XMS_Fehler, as the driver's unit did (the start-up report and older callers read it there).
enum class XMS_Ergebnis : uint8_t {
  Ok = 0,
  Nicht_Vorhanden = 0x80,   // no store, or the function is not implemented
  Kein_Speicher = 0xA0,     // all extended memory is allocated
  Handle_Ungueltig = 0xA2,
  Laenge_Ungueltig = 0xA7,  // also a move the store refused
};
extern uint8_t XMS_Fehler;
// Room for others: a user of the store that keeps blocks only for convenience (the history's
// oldest steps) registers a giver. When the store refuses a block, XMS_Belegen asks the givers in
// the order they registered; a giver releases something and returns true, or returns false when
// it has nothing more to give; the allocation is tried again after every release. Registering a
// giver twice, or removing one that is not registered, is a programming error (ProgramError).
using XMS_Platz_Geber = bool (*)();
void XMS_Platz_Anmelden(XMS_Platz_Geber geber);
void XMS_Platz_Abmelden(XMS_Platz_Geber geber);
bool XMS_Platz_Angemeldet(XMS_Platz_Geber geber);

bool XMS_Test();
bool XMS_Version(uint16_t& V, uint16_t& Rev);  // decimal from BCD: 0x0300 -> 300; result: HMA exists
void XMS_Frei(uint16_t& Groesster, uint16_t& Gesamt);
uint16_t XMS_Belegen(uint16_t KB);   // 0 on failure
XMS_Ergebnis XMS_Freigeben(uint16_t handle);
// Handle 0 is ordinary memory; then the offset is a pointer (pass reinterpret_cast<uintptr_t>(p)).
XMS_Ergebnis XMS_Kopieren(uint16_t Quelle, uintptr_t Quelloffset, uint16_t Ziel, uintptr_t Zieloffset,
                          uint32_t Worte);
// Changes with every write into the block: equal stamps of a handle mean equal contents. 0 for a
// handle not in use.
uint64_t XMS_Stempel(uint16_t handle);
// Clears the text screen and writes the store's report.
void XMS_Info();
// Packed decimal digits of a driver version to the value kept: 0x0302 -> 302.
uint16_t XMS_BCD_Dezimal(uint16_t bcd);
// A kept version as the report writes it: 302 -> "3.2" (minor part without leading zero).
std::string XMS_Versionstext(uint16_t V);

}  // namespace farnwerk
