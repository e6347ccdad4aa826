/*
 * Checks the 256-entry colour table as a value, as bytes and as a file. The built-in table is
 * compared with sample entries, the byte form with hand-written bytes, and reading and writing
 * with files the tests create themselves. The file tests share a fixture that gives each test its
 * own empty directory. Failure cases are judged by what they leave behind: the caller's table
 * after a read, the old file after a write.
 */
#include "palette/farben_tab.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace farnwerk {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty vector, so BuiltInTableWritten asserts the size
// before it slices the bytes.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the bytes can be read back on
// the next line.
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
}

class FarbenTabFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / "farben_tab_test" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removes what an earlier run left, since nothing is deleted after a test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST(FarbenTabBuiltIn, RampEnds) {
  struct Case {
    int index;
    Farb_Eintrag rgb;
  };
  // The cases sit at the ends of the ramps. Equal neighbours such as 126 and 127 pin the places
  // where a step leaves the colour unchanged.
  const Case cases[] = {
      {0, {63, 63, 63}},   {1, {62, 62, 62}},  {63, {0, 0, 0}},     {64, {63, 0, 0}},
      {65, {63, 1, 0}},    {95, {63, 61, 0}},  {96, {61, 63, 0}},   {126, {1, 63, 0}},
      {127, {1, 63, 0}},   {128, {0, 63, 1}},  {159, {0, 63, 63}},  {160, {0, 61, 63}},
      {190, {0, 1, 63}},   {191, {0, 1, 63}},  {192, {1, 0, 63}},   {223, {63, 0, 63}},
      {224, {63, 0, 61}},  {254, {63, 0, 1}},  {255, {63, 0, 1}},
  };
  const Farben_Tab_Rec t = Farben_Tab_Eingebaut();
  for (const Case& c : cases) {
    EXPECT_EQ(t[c.index], c.rgb) << "index " << c.index << ": " << t[c.index].r << ", "
                                 << t[c.index].g << ", " << t[c.index].b;
  }
  // The samples cover 19 entries; this loop holds all 256 to the range 0..63.
  for (const Farb_Eintrag& e : t) {
    for (int v : {e.r, e.g, e.b}) {
      ASSERT_GE(v, 0);
      ASSERT_LE(v, 63);
    }
  }
}

TEST(FarbenTabBuiltIn, StartSetsTheGlobalTable) {
  // Cleared first, so that a table already holding the built-in colours cannot hide a start that
  // does nothing.
  Farben_Tab = {};
  Farben_Tab_Start();
  EXPECT_EQ(Farben_Tab, Farben_Tab_Eingebaut());
}

TEST(FarbenTabBytes, SignedLittleEndianRoundTrip) {
  Farben_Tab_Rec t = Farben_Tab_Eingebaut();
  t[10].g = -7;
  t[11] = {-1, 64, 0x1234};
  const auto bytes = Farben_Tab_Kodieren(t);
  // An entry is three two-byte values, so entry 10 starts at byte 60 and its g at 62. -7 is
  // 0xFFF9, stored low byte first as F9 FF.
  EXPECT_EQ(bytes[6 * 10 + 2], 0xF9);
  EXPECT_EQ(bytes[6 * 10 + 3], 0xFF);
  const std::vector<uint8_t> e11(bytes.begin() + 66, bytes.begin() + 72);
  EXPECT_EQ(e11, (std::vector<uint8_t>{0xFF, 0xFF, 0x40, 0x00, 0x34, 0x12}));
  EXPECT_EQ(Farben_Tab_Dekodieren(bytes.data()), t) << "values outside 0..63 pass unchanged";
}

TEST_F(FarbenTabFile, BuiltInTableWritten) {
  ASSERT_TRUE(Farben_Tab_Schreiben(Path("Farben.tab"), Farben_Tab_Eingebaut()));
  const auto bytes = ReadBytes(dir_ / "Farben.tab");
  ASSERT_EQ(bytes.size(), Farben_Tab_Groesse);
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 12);
  const std::vector<uint8_t> tail(bytes.end() - 6, bytes.end());
  EXPECT_EQ(head, (std::vector<uint8_t>{0x3F, 0, 0x3F, 0, 0x3F, 0, 0x3E, 0, 0x3E, 0, 0x3E, 0}));
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x3F, 0, 0, 0, 0x01, 0}));
}

TEST_F(FarbenTabFile, LongerFileCountsItsFirst1536Bytes) {
  Farben_Tab_Rec t{};
  for (int i = 0; i < 256; ++i) {
    // Negative g and b above 255 make a lost sign or a dropped high byte show up.
    t[i] = {static_cast<int16_t>(i), static_cast<int16_t>(-i), static_cast<int16_t>(1000 + i)};
  }
  auto bytes = Farben_Tab_Kodieren(t);
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
  file.resize(2000, 0xEE);
  WriteBytes(dir_ / "Farben.tab", file);

  Farben_Tab_Rec read{};
  ASSERT_EQ(Farben_Tab_Lesen(Path("Farben.tab"), read), Farben_Tab_Ergebnis::Ok);
  EXPECT_EQ(read, t);
  // Written back, it is exactly one record again.
  ASSERT_TRUE(Farben_Tab_Schreiben(Path("Farben.tab"), read));
  EXPECT_EQ(ReadBytes(dir_ / "Farben.tab"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(FarbenTabFile, UnreadableFilesLeaveTheTableAlone) {
  struct Case {
    const char* what;
    const char* name;
    int size;  // bytes written first; -1 = no file, -2 = a directory of that name
    Farben_Tab_Ergebnis result;
  };
  const Case cases[] = {
      {"one byte short", "short.tab", 1535, Farben_Tab_Ergebnis::ZuKurz},
      {"empty", "empty.tab", 0, Farben_Tab_Ergebnis::ZuKurz},
      {"missing", "missing.tab", -1, Farben_Tab_Ergebnis::NichtGefunden},
      {"a directory", "dir.tab", -2, Farben_Tab_Ergebnis::NichtGefunden},
  };
  for (const Case& c : cases) {
    // Filler bytes 0x01 would decode to 257, which the built-in table does not contain, so even a
    // partly filled table fails the comparison below.
    if (c.size >= 0) WriteBytes(dir_ / c.name, std::vector<uint8_t>(c.size, 0x01));
    if (c.size == -2) fs::create_directory(dir_ / c.name);
    Farben_Tab_Rec t = Farben_Tab_Eingebaut();
    EXPECT_EQ(Farben_Tab_Lesen(Path(c.name), t), c.result) << c.what;
    EXPECT_EQ(t, Farben_Tab_Eingebaut()) << c.what;
  }
}

TEST_F(FarbenTabFile, FailedWriteKeepsTheOldFile) {
  const Farben_Tab_Rec old = Farben_Tab_Eingebaut();
  ASSERT_TRUE(Farben_Tab_Schreiben(Path("Farben.tab"), old));
  Farben_Tab_Rec changed = old;
  changed[5].r = 1;
  {
    // A file-size limit below one record makes the write fail halfway, even for root.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Crossing the limit raises SIGXFSZ, which by default ends the process; ignored, the write
    // reports an error instead.
    auto* handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges.
    lower.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &lower);
    const bool written = Farben_Tab_Schreiben(Path("Farben.tab"), changed);
    // Restored before any expectation runs, so that the test program's own output is not cut off
    // by the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(written);
  }
  // A second way to fail: the parent directory does not exist.
  EXPECT_FALSE(Farben_Tab_Schreiben((dir_ / "missing" / "Farben.tab").string(), changed));
  EXPECT_EQ(ReadBytes(dir_ / "Farben.tab").size(), Farben_Tab_Groesse);
  Farben_Tab_Rec read{};
  ASSERT_EQ(Farben_Tab_Lesen(Path("Farben.tab"), read), Farben_Tab_Ergebnis::Ok);
  EXPECT_EQ(read, old);
}

}  // namespace
}  // namespace farnwerk
