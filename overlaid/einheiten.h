// The entry points of the four service units (top bar, table click, rulers, idle service).
// The resident program reaches them only through these calls; their start-up parts run in the
// order D, C, B, A.
#pragma once

namespace farnwerk {

// Unit A: top bar, table click, pan rulers.
void Init_Einheit_A();
void Zeige_Scroll_X();
void Zeige_Scroll_Y();
void Scroll_Vorbereiten(bool horizontal);
void Tabelle_Klick();
void Start_Zeichnen();
void Kopf_Menue_1();
void Kopf_Menue_2();
void Kopf_Menue_3();
// The end service's question while there are unsaved changes (UTF-8), with "Speichern",
// "Verwerfen" and "Abbrechen".
constexpr const char* Ende_Frage_Text = "Farnwerk beenden: Änderungen speichern?";
void Kopf_Menue_4(bool& Programm_Ende);
// Unit B and D: start-up only here.
void Init_Einheit_B();
void Init_Einheit_D();
// Unit C: the idle service.
void Init_Einheit_C();
void Leerlauf_Dienst();

// False when the units cannot be made available (the start-up then ends with exit code 1).
bool Einheiten_Verfuegbar();
// Tests: makes Einheiten_Verfuegbar answer false (or true again), to reach that start-up path.
void Einheiten_Verfuegbar_Setzen(bool verfuegbar);

}  // namespace farnwerk
