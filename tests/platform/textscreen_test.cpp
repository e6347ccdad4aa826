/*
 * Checks the text console through a capture: CaptureTextScreen supplies the input and collects the
 * output, Write and WriteLn take CP437 bytes, and CapturedText gives them back as UTF-8. Capture
 * and beep count are global, so the fixture resets them around each test.
 */
#include "platform/textscreen.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace farnwerk::platform {
namespace {

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTextScreen(); }
  void TearDown() override { ResetTextScreen(); }
};

TEST_F(TextScreenTest, Cp437TextReadsRightAsUtf8) {
  CaptureTextScreen("");
  Write("Return dr\x81");  // CP437 0x81 = ü
  WriteLn("cken");
  WriteLn(Cp437("Zugriff auf HMA möglich, größter Block"));
  EXPECT_EQ(CapturedText(), "Return drücken\nZugriff auf HMA möglich, größter Block\n");
}

TEST_F(TextScreenTest, LinesComeFromTheInputAndEndOfInputIsEnter) {
  CaptureTextScreen("erste\r\nf\xc3\xbcr\n\nletzte");
  EXPECT_EQ(ReadLn(), "erste");
  EXPECT_EQ(ReadLn(), "f\x81r") << "typed UTF-8 arrives as CP437";
  EXPECT_EQ(ReadLn(), "");
  EXPECT_EQ(ReadLn(), "letzte");
  EXPECT_EQ(ReadLn(), "");
  EXPECT_EQ(ReadLn(), "");
}

TEST_F(TextScreenTest, ClearAndBeepLeaveACaptureAsItIs) {
  CaptureTextScreen("");
  WriteLn("XMS - Installation");
  ClrScr();
  Beep();
  Beep();
  EXPECT_EQ(CapturedText(), "XMS - Installation\n");
  EXPECT_EQ(BeepCount(), 2);
  ResetTextScreen();
  EXPECT_EQ(BeepCount(), 0);
  EXPECT_EQ(CapturedText(), "");
}

// No capture is set here, so WriteLn goes to the real standard output. GoogleTest redirects that
// to a file, which is why ClrScr and Beep must add no bytes to it.
TEST_F(TextScreenTest, StandardOutputGetsNoTerminalCodesWhenItIsNoTerminal) {
  ::testing::internal::CaptureStdout();
  WriteLn(Cp437("für"));
  ClrScr();
  Beep();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "für\n");
}

}  // namespace
}  // namespace farnwerk::platform
