// Unit D: the line editor IFS_GEDIT. It is reached only from the dialogs.
#include "overlaid/einheiten.h"
#include "overlaid/ifs_gedit.h"

namespace farnwerk {

// Runs in text mode before the directory checks; draws nothing.
void Init_Einheit_D() { IFS_GEdit_Start(); }

}  // namespace farnwerk
