// A fresh platform as at program start, without GoogleTest, so that the fuzz targets start their
// editor exactly as the tests do.
#pragma once

namespace farnwerk::test {

// Resets the platform as at program start: graphics closed and cleared, headless backend, empty
// script with the default idle-poll limit, input cleared, mouse driver present, no quit request,
// XMS empty, text screen captured with empty input, random sequence fixed, not watched (no
// title pause), the real clock (a test of pacing switches to platform::SetSimulatedClock
// itself). Units above the platform add their own start procedures to the tests that need them.
void FrischerLauf();

}  // namespace farnwerk::test
