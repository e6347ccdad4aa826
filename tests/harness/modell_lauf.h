// A fresh run with an empty heap and a started model, for the tests that need nothing more of
// the editor. Header only: the harness library itself stays on the platform, and every test
// that uses this links the model anyway.
#pragma once

#include "harness.h"
#include "model/heap.h"
#include "model/modell.h"

namespace farnwerk::test {

class ModellLaufTest : public FrischerLaufTest {
 protected:
  void SetUp() override {
    FrischerLaufTest::SetUp();
    Heap_Start();
    ASSERT_TRUE(Modell_Start());
  }
  // The heap emptied after the model, so the next test's heap starts whole.
  void TearDown() override {
    Modell_Ende();
    Heap_Start();
    FrischerLaufTest::TearDown();
  }
};

}  // namespace farnwerk::test
