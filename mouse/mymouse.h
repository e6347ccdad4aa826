// MYMOUSE: the software cursor over the mouse driver.
//
// The unit keeps its own position mx, my and draws a 16 x 16 arrow, saving and restoring the
// pixels under it. Every module that draws pairs MouseWeg/MouseHer around its drawing.
// Farbtopf uses only Mouse_Init, ButtonPressed and Entprellen.
#pragma once

#include <cstdint>

namespace farnwerk {

extern bool Mouse_installiert;
extern int16_t mx, my;
extern bool Handler_Aktiv;

// Resets every state of the unit as at program start (no driver, no cursor images, the
// confine rectangle the whole screen); Mouse_Init calls it first.
void Mouse_Start();
bool Mouse_Test();
// Start-up: detects the driver and writes "Maustreiber installiert" or
// "Achtung:Kein Maustreiber installiert"; chains Mouse_Exit into the exit procedures.
void Mouse_Init();
bool ButtonPressed();
bool LeftButton();
bool RightButton();
void Entprellen();
void Mouse_Mickeys(int16_t& dx, int16_t& dy);
void SetMouseBereich(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// A command that follows the hand (a drag, the mirror's clicks, the point editor) holds the
// mouse from the jump onto its handle to the press that ends it: the motion then goes on beyond
// the window's edge. Otherwise the pointer is free and the cursor stands where it is.
void Maus_Festhalten(bool an);
void Mouse_bewegen();
void MouseWeg();
void MouseHer();
void Cursor_Init();
void Cursor_Frei();
void Mouse_Exit();

// For tests: whether the cursor is drawn, and its saved corner.
bool Cursor_Sichtbar();
void Cursor_Gespeichert(int16_t& sx, int16_t& sy);

}  // namespace farnwerk
