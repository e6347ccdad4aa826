// The example gallery: the designs shipped in ifs/ as .mfs files, the classic systems and MRFS
// whose regions feed each other. galerie_schreiben writes them; the editor's "Beispiele..."
// window shows the files of these names that stand in ifs/.
#pragma once

#include <vector>

#include "formats/entwurf.h"

namespace farnwerk {

// In the order the gallery shows them.
const std::vector<Entwurf>& Galerie_Entwuerfe();

}  // namespace farnwerk
