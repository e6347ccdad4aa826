#include "model/rueck.h"

namespace farnwerk {

uint8_t Rueck_Art = 0;

}  // namespace farnwerk
