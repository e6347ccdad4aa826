// The kind of the change being made: the commands set it, and the history records it as the kind
// of the step (model/verlauf.h); after going back or forward it is the kind of the newest step
// done.
#pragma once

#include <cstdint>

namespace farnwerk {

extern uint8_t Rueck_Art;  // 0: none

}  // namespace farnwerk
