// The extended-memory layer: version figures, blocks, word copies and the start-up report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "model/xms_speicher.h"
#include "platform/textscreen.h"
#include "platform/xms.h"

namespace farnwerk {
namespace {

namespace pf = platform;

// The packed form holds one decimal digit per hex digit, so 0x0275 must give 275 and not its
// binary value 629.
TEST(XmsVersion, PackedDigitsBecomeDecimal) {
  struct Fall {
    uint16_t bcd, wert;
    const char* text;
  };
  // The text is the hundreds, a point and the remaining two digits without a trailing or a leading
  // zero: 300 gives "3.0", 275 gives "2.75", and 302 gives "3.2" although its last two digits are
  // 02.
  const Fall faelle[] = {
      {0x0300, 300, "3.0"}, {0x0275, 275, "2.75"}, {0x0302, 302, "3.2"},
      {0x0200, 200, "2.0"}, {0x0399, 399, "3.99"}, {0x0000, 0, "0.0"},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(XMS_BCD_Dezimal(f.bcd), f.wert) << std::hex << f.bcd;
    EXPECT_EQ(XMS_Versionstext(f.wert), f.text) << f.wert;
  }
}

class Xms : public test::FrischerLaufTest {};

TEST_F(Xms, VersionAndFreeFiguresComeFromTheStore) {
  pf::XmsReset(1000);
  ASSERT_TRUE(XMS_Test());
  uint16_t v = 0, rev = 0;
  EXPECT_TRUE(XMS_Version(v, rev));  // HMA present
  EXPECT_EQ(v, 300);
  EXPECT_EQ(rev, 300);
  // Six of the 1000 KB are taken, so both the total and the largest figure must read 994 until the
  // block is released.
  const uint16_t h = XMS_Belegen(6);
  ASSERT_NE(h, 0);
  uint16_t groesster = 0, gesamt = 0;
  XMS_Frei(groesster, gesamt);
  EXPECT_EQ(gesamt, 994);
  EXPECT_EQ(groesster, 994);
  XMS_Freigeben(h);
  XMS_Frei(groesster, gesamt);
  EXPECT_EQ(gesamt, 1000);
}

TEST_F(Xms, CopiesWholeWordsBothWays) {
  const uint16_t h = XMS_Belegen(1);
  ASSERT_NE(h, 0);
  uint8_t hin[12], zurueck[12];
  for (int i = 0; i < 12; ++i) hin[i] = static_cast<uint8_t>(i + 1);
  // The filler 0xEE does not occur in the source bytes 1 to 12, so a byte that still holds it was
  // not written.
  std::memset(zurueck, 0xEE, sizeof zurueck);
  // Handle 0 stands for ordinary memory, with the pointer as its offset. Offsets count bytes while
  // the length counts words: 5 words move 10 bytes to bytes 100 to 109 of the block.
  XMS_Kopieren(0, reinterpret_cast<uintptr_t>(hin), h, 100, 5);
  EXPECT_EQ(XMS_Fehler, 0);
  XMS_Kopieren(h, 100, 0, reinterpret_cast<uintptr_t>(zurueck), 5);
  EXPECT_EQ(XMS_Fehler, 0);
  EXPECT_EQ(0, std::memcmp(hin, zurueck, 10));
  EXPECT_EQ(zurueck[10], 0xEE);  // five words are ten bytes, no more
  // A copy past the block's end moves nothing and is only recorded.
  std::memset(zurueck, 0xEE, sizeof zurueck);
  // 1020 + 4 * 2 = 1028 runs past the 1024 bytes of a 1 KB block. The whole copy is refused,
  // including the 4 bytes that would still have fit.
  XMS_Kopieren(h, 1020, 0, reinterpret_cast<uintptr_t>(zurueck), 4);
  EXPECT_NE(XMS_Fehler, 0);
  EXPECT_EQ(zurueck[0], 0xEE);
  XMS_Freigeben(h);
  // The successful release clears the error left by the refused copy, so XMS_Fehler speaks for the
  // latest call only.
  EXPECT_EQ(XMS_Fehler, 0);
  XMS_Freigeben(h);  // already gone
  EXPECT_NE(XMS_Fehler, 0);
}

TEST_F(Xms, FailuresGiveHandleZeroAndChangeNothing) {
  pf::XmsReset(10);
  EXPECT_EQ(XMS_Belegen(11), 0);
  EXPECT_NE(XMS_Fehler, 0);
  EXPECT_EQ(pf::XmsBlocksInUse(), 0u);

  // From here on no driver is present: a request gives handle 0, copy and release have no effect,
  // and the free total reads 0.
  pf::XmsReset(pf::XmsDefaultCapacityKB, false);
  EXPECT_FALSE(XMS_Test());
  EXPECT_EQ(XMS_Belegen(6), 0);
  uint8_t ziel[4] = {7, 7, 7, 7};
  XMS_Kopieren(1, 0, 0, reinterpret_cast<uintptr_t>(ziel), 2);
  EXPECT_EQ(ziel[0], 7);
  XMS_Freigeben(1);
  // Starting from 1 shows that XMS_Frei really writes the 0 and does not just leave its argument
  // alone.
  uint16_t groesster = 1, gesamt = 1;
  XMS_Frei(groesster, gesamt);
  EXPECT_EQ(gesamt, 0);
}

// Every failure says what it was, as its result and in XMS_Fehler alike.
TEST_F(Xms, FailuresAreTypedResults) {
  pf::XmsReset(64);
  const uint16_t h = XMS_Belegen(1);
  ASSERT_NE(h, 0);
  uint8_t puffer[1024] = {};
  const auto p = reinterpret_cast<uintptr_t>(puffer);
  struct Fall {
    const char* was;
    XMS_Ergebnis soll;
    XMS_Ergebnis (*ruf)(uint16_t, uintptr_t);
  };
  // Block and buffer are both 1024 bytes, so 512 words fit exactly and a start at byte 2 is
  // already too far. 0x80000000 words would be 2^32 bytes, which wraps to 0 in 32 bits and must
  // not pass as an empty copy. The rows share one block, so the row that releases it has to stay
  // last.
  const Fall faelle[] = {
      {"copy in", XMS_Ergebnis::Ok, [](uint16_t h, uintptr_t p) { return XMS_Kopieren(0, p, h, 0, 512); }},
      {"copy out", XMS_Ergebnis::Ok, [](uint16_t h, uintptr_t p) { return XMS_Kopieren(h, 0, 0, p, 512); }},
      {"past the block", XMS_Ergebnis::Laenge_Ungueltig, [](uint16_t h, uintptr_t p) { return XMS_Kopieren(h, 2, 0, p, 512); }},
      {"no such block", XMS_Ergebnis::Laenge_Ungueltig, [](uint16_t h, uintptr_t p) { return XMS_Kopieren(h + 1, 0, 0, p, 1); }},
      {"too long to say", XMS_Ergebnis::Laenge_Ungueltig, [](uint16_t h, uintptr_t p) { return XMS_Kopieren(h, 0, 0, p, 0x80000000u); }},
      {"release twice", XMS_Ergebnis::Handle_Ungueltig, [](uint16_t h, uintptr_t) {
         XMS_Freigeben(h);
         return XMS_Freigeben(h);
       }},
  };
  for (const Fall& f : faelle) {
    // A value that no row expects, so a successful call must also write its result here.
    XMS_Fehler = 0x55;
    EXPECT_EQ(f.ruf(h, p), f.soll) << f.was;
    EXPECT_EQ(XMS_Fehler, static_cast<uint8_t>(f.soll)) << f.was;
  }
  pf::XmsReset(pf::XmsDefaultCapacityKB, false);
  EXPECT_EQ(XMS_Kopieren(0, p, 1, 0, 1), XMS_Ergebnis::Nicht_Vorhanden);
  EXPECT_EQ(XMS_Freigeben(1), XMS_Ergebnis::Nicht_Vorhanden);
}

// A refused block asks the registered givers in their order, trying again after every release;
// a giver with nothing left answers false and the next one is asked.
TEST_F(Xms, ARefusedBlockAsksTheGiversInTheirOrder) {
  pf::XmsReset(30);
  // Static because the givers below are lambdas without captures and can reach only such
  // variables.
  static std::vector<uint16_t> a_haelt, b_haelt;
  static std::string gefragt;
  // Three blocks of 10 KB fill the 30 KB store, so the next request is refused at first.
  a_haelt = {XMS_Belegen(10)};
  b_haelt = {XMS_Belegen(10), XMS_Belegen(10)};
  gefragt.clear();
  const XMS_Platz_Geber a = [] {
    gefragt += 'a';
    if (a_haelt.empty()) return false;
    XMS_Freigeben(a_haelt.back());
    a_haelt.pop_back();
    return true;
  };
  const XMS_Platz_Geber b = [] {
    gefragt += 'b';
    if (b_haelt.empty()) return false;
    XMS_Freigeben(b_haelt.back());
    b_haelt.pop_back();
    return true;
  };
  XMS_Platz_Anmelden(a);
  XMS_Platz_Anmelden(b);
  EXPECT_TRUE(XMS_Platz_Angemeldet(a));
  // a releases 10 KB, which is too little for 20; asked again, it has nothing left; b then
  // releases 10 KB and the request fits. That gives "aab" and leaves b one block.
  const uint16_t h = XMS_Belegen(20);  // needs a's block and one of b's
  EXPECT_NE(h, 0);
  EXPECT_EQ(XMS_Fehler, 0);
  EXPECT_EQ(gefragt, "aab");
  EXPECT_EQ(b_haelt.size(), 1u);
  gefragt.clear();
  // Now 20 KB are held by h and 10 by b. a has nothing, b gives its last block, the retry still
  // fails and b is asked once more in vain: "abb". What b gave up is not returned to it.
  EXPECT_EQ(XMS_Belegen(20), 0);  // all b has left is not enough
  EXPECT_EQ(gefragt, "abb");
  XMS_Platz_Abmelden(a);
  XMS_Platz_Abmelden(b);
  EXPECT_FALSE(XMS_Platz_Angemeldet(a));
  gefragt.clear();
  // 10 KB are free and no giver is registered, so the request fails without asking anyone.
  EXPECT_EQ(XMS_Belegen(20), 0);
  EXPECT_EQ(gefragt, "");
}

TEST(XmsDeathTest, AGiverTwiceOrRemovedUnregisteredIsAProgrammingError) {
  const XMS_Platz_Geber g = [] { return false; };
  // The statement runs in a child process, so its registration does not reach this one and g is
  // still unregistered for the check below.
  EXPECT_DEATH(
      {
        XMS_Platz_Anmelden(g);
        XMS_Platz_Anmelden(g);
      },
      "Programmfehler: XMS_Platz_Anmelden");
  EXPECT_DEATH(XMS_Platz_Abmelden(g), "Programmfehler: XMS_Platz_Abmelden");
}

TEST_F(Xms, StartupReport) {
  struct Fall {
    const char* name;
    uint32_t kapazitaetKB;
    bool treiber;
    const char* text;
  };
  // The figures are 16 bits wide and stop at 65535. The lines without the HMA are 64 KB lower,
  // 65535 - 64 = 65471 and 1000 - 64 = 936, but never below 0, as the 40 KB row shows. Without a
  // driver the report ends after its second line.
  const Fall faelle[] = {
      {"64 MB: the driver's figures stop at 65535", pf::XmsDefaultCapacityKB, true,
       "XMS - Installation\n"
       "Zugriff auf HMA möglich\n"
       "XMS - Versionsnummer: 3.0\n"
       "Revisionsnummer: 3.0\n"
       "Gesamt(incl.HMA): 65535   größter Block: 65535\n"
       "Gesamt(ohne HMA): 65471   größter Block: 65471\n"
       "\n"},
      {"1000 KB", 1000, true,
       "XMS - Installation\n"
       "Zugriff auf HMA möglich\n"
       "XMS - Versionsnummer: 3.0\n"
       "Revisionsnummer: 3.0\n"
       "Gesamt(incl.HMA): 1000   größter Block: 1000\n"
       "Gesamt(ohne HMA): 936   größter Block: 936\n"
       "\n"},
      {"less than 64 KB shows 0 without the HMA", 40, true,
       "XMS - Installation\n"
       "Zugriff auf HMA möglich\n"
       "XMS - Versionsnummer: 3.0\n"
       "Revisionsnummer: 3.0\n"
       "Gesamt(incl.HMA): 40   größter Block: 40\n"
       "Gesamt(ohne HMA): 0   größter Block: 0\n"
       "\n"},
      {"no driver", pf::XmsDefaultCapacityKB, false,
       "XMS - Installation\n"
       "Kein XMS-Treiber installiert\n"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    pf::XmsReset(f.kapazitaetKB, f.treiber);
    // Capturing starts anew for each row, so the text compared is that row's report alone.
    pf::CaptureTextScreen("");
    XMS_Info();
    EXPECT_EQ(pf::CapturedText(), f.text);
  }
}

}  // namespace
}  // namespace farnwerk
