// The main loop: polls mouse and keyboard, hands a click to the owner of the area under the
// cursor, the menu's commands to the dispatcher, F1 to the context help.
#pragma once

#include <cstdint>

namespace farnwerk {

bool In_Kopfleiste();
bool In_Menue();
bool In_Arbeitsfeld();
bool In_Tabelle();
uint8_t Scroll_Feld();

void Hauptschleife();
void Menue_Befehl(bool Hilfe);
void Befehl(uint8_t code);
void Kontext_Hilfe();
// The help topic Kontext_Hilfe would show at the cursor, -1 for none (tests and the help table).
int Hilfe_Thema();

// Where the loop hands control: the menu commands by code, picking, the top-bar services, the
// table click, the idle service and the help viewer. Hauptschleife_Start fills in the program's
// own procedures; a command not built yet is nullptr and its code calls nothing. Tests replace
// single entries to watch what the loop calls.
using Dienst = void (*)();
struct Schleifen_Ziele {
  Dienst Befehle[20];  // 0..8 function commands, 10..18 region commands; 9 and 19 stay nullptr
  Dienst Fkt_waehlen;
  Dienst Bereich_waehlen;
  Dienst Kopf_Menue_1;
  Dienst Kopf_Menue_2;
  Dienst Kopf_Menue_3;
  void (*Kopf_Menue_4)(bool& Programm_Ende);
  Dienst Tabelle_Klick;
  Dienst Leerlauf_Dienst;
  void (*Hilfe_Zeigen)(uint8_t Thema);
};
extern Schleifen_Ziele Ziele;

// Resets Ziele to the program's own procedures.
void Hauptschleife_Start();

}  // namespace farnwerk
