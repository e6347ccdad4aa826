// The film as the work area shows it while it plays: the film's camera of the moment (the
// keyframes' picture frames interpolated) fitted whole into the work area, so the picture is the
// export's, scaled; the work area beyond it dimmed; and the moment's frames and meshes drawn
// through the same camera, so they lie on the picture as the editor's frames lie on the live
// picture, turning and moving with the camera.
#pragma once

#include "picture/abbildung.h"
#include "picture/live_bild.h"
#include "picture/schnappschuss.h"

namespace farnwerk {

struct Film_Ansicht {
  Kamera kamera;  // the film's camera scaled into the viewport
  // The film's picture in viewport pixels, inclusive, inside the work area's border (x1 < x0:
  // none).
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

// The film's camera (a picture of its breite x hoehe, as Film_Zeitpunkt gives it) in the work
// area's viewport of breite x hoehe pixels (those of Arbeitsbereich_Kamera), centred.
Film_Ansicht Film_Ansicht_Bauen(const Kamera& film, int breite, int hoehe);
// The moment's regions through the view, drawn inside the film's picture only.
Bild_Abbildung Film_Ansicht_Abbildung(const Attraktor_Modell& m, const Film_Ansicht& a);
// The live picture of the view with what lies beyond the film's picture dimmed halfway to grey.
void Film_Ansicht_Abblenden(const Film_Ansicht& a, Live_Stand& st);
// Clears the work area and draws the moment's frames through the view as the editor draws its
// own: every region's frame with its functions' frames and meshes, the region of index aktiv
// (-1: none) and its function number fkt on top in the active colours. Cursor hidden.
void Film_Rahmen_Zeichnen(const Attraktor_Modell& m, const Film_Ansicht& a, int aktiv, int fkt);

}  // namespace farnwerk
