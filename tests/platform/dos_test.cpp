/*
 * Tests of the run-time layer: program end with its exit procedures, typed and text files,
 * replacing a file whole, name lookup, random numbers and the clock. Exit procedures and program
 * bodies append marks to the shared trace, which a test clears before it calls RunProgram and
 * compares afterwards, together with the exit code. The file tests run in a directory of their
 * own, so they can use short relative names; Put and Get reach the disk without the tested layer
 * and check it from outside. Current directory, signal handling and file size limit belong to the
 * whole process, so tests that change them put them back.
 */
#include "platform/dos.h"
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace farnwerk::platform {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the test output directory, entered for the test and left afterwards.
class DosFilesTest : public ::testing::Test {
 protected:
  // TearDown deletes nothing, so files of an earlier run may still be there and are removed first.
  // Both paths must be taken before the directory is entered: dir_ is built on the current path,
  // and old_ would otherwise name the new directory.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::current_path() / "dos_test" / (std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  // Without the way back, the next SetUp would build its dos_test directory inside this one.
  void TearDown() override { fs::current_path(old_); }

  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next line runs. An existing file is cut to nothing first.
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Reads byte for byte, line ends included. A missing file gives an empty string, the same as an
  // empty one.
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_, old_;
};

// Program end ---------------------------------------------------------------------------------

std::vector<std::string> trace;

void ExitA() { trace.push_back("A"); }
void ExitB() { trace.push_back("B"); }
// Halts while the chain is already running: the mark comes first, since nothing after Halt would
// be reached.
void ExitHalting() {
  trace.push_back("H");
  Halt(7);
}
// Extends the chain while it is being worked off.
void ExitAddingA() {
  trace.push_back("+");
  AddExitProc(ExitA);
}

void BodyReturns() { trace.push_back("body"); }
// The last mark could appear only if Halt returned; the expected traces leave it out, so its
// absence is checked too.
void BodyHalts() {
  trace.push_back("body");
  Halt(3);
  trace.push_back("after halt");
}

TEST(ProgramEnd, ExitProceduresRunOnceLastAddedFirst) {
  struct Case {
    const char* what;
    void (*body)();
    std::vector<ExitProc> procs;
    int code;
    std::vector<std::string> trace;
  };
  // procs stands in the order of adding, trace in the order of running. In the third case the body
  // halts with 3, B runs, ExitHalting marks H and replaces the code by 7, and A still runs: body,
  // B, H, A.
  const std::vector<Case> cases = {
      {"normal end", BodyReturns, {ExitA, ExitB}, 0, {"body", "B", "A"}},
      {"halt in body", BodyHalts, {ExitA, ExitB}, 3, {"body", "B", "A"}},
      {"halt in an exit procedure keeps the new code and the rest still run", BodyHalts,
       {ExitA, ExitHalting, ExitB}, 7, {"body", "B", "H", "A"}},
      {"an exit procedure added by one runs next", BodyReturns, {ExitB, ExitAddingA}, 0,
       {"body", "+", "A", "B"}},
  };
  for (const Case& c : cases) {
    trace.clear();
    for (ExitProc p : c.procs) AddExitProc(p);
    EXPECT_EQ(RunProgram(c.body), c.code) << c.what;
    EXPECT_EQ(trace, c.trace) << c.what;
    // The chain is empty afterwards: a second run calls none of them.
    trace.clear();
    EXPECT_EQ(RunProgram(BodyReturns), 0) << c.what;
    EXPECT_EQ(trace, std::vector<std::string>{"body"}) << c.what;
  }
}

TEST(ProgramEnd, HaltOutsideRunProgramThrowsTheCode) {
  try {
    // Halt leaves by throwing ProgramHalt, which RunProgram otherwise turns into the exit code;
    // here nothing stands between the throw and the test.
    Halt(42);
    FAIL() << "Halt returned";
  } catch (const ProgramHalt& h) {
    EXPECT_EQ(h.code, 42);
  }
}

TEST(ProgramEnd, OtherExceptionsStillRunTheExitProceduresAndPassOn) {
  trace.clear();
  AddExitProc(ExitA);
  // A foreign exception gets no exit code. It reaches the caller, but the chain has run by then,
  // so the A is already in the trace.
  EXPECT_THROW(RunProgram([] { throw std::runtime_error("script ran out"); }), std::runtime_error);
  EXPECT_EQ(trace, std::vector<std::string>{"A"});
}

TEST(ProgramEnd, RunErrorWritesOneLineAndEndsWithTheCode) {
  ::testing::internal::CaptureStderr();
  const int code = RunProgram([] { RunError(100, "Farben.tab"); });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 100);
  EXPECT_EQ(err, "Laufzeitfehler 100: Lesefehler in Datei Farben.tab\n");

  ::testing::internal::CaptureStderr();
  // A line break inside a file name is shown as a question mark, which keeps the message to a
  // single line.
  EXPECT_EQ(RunProgram([] { RunError(100, "bad\nname"); }), 100);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Laufzeitfehler 100: Lesefehler in Datei bad?name\n");
}

// Typed files ---------------------------------------------------------------------------------

void ReadShortDefaults() {
  // The ASSERT leaves just this function, so a failed open would end the program normally with
  // code 0 and the caller's check for 100 would catch it. The mark "read" shows up only if the
  // checked read came back.
  TypedFile f;
  ASSERT_TRUE(ResetTyped(f, "Defaults.def", 89));
  std::array<uint8_t, 89> rec{};
  ReadRecordChecked(f, rec.data());
  trace.push_back("read");
}

TEST_F(DosFilesTest, ShortRecordIsRunError100NamingTheFile) {
  // One byte less than the record size of 89.
  Put("Defaults.def", std::string(88, 'x'));
  trace.clear();
  ::testing::internal::CaptureStderr();
  const int code = RunProgram(ReadShortDefaults);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 100);
  EXPECT_TRUE(trace.empty()) << "the program went on after the error";
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("Defaults.def"), std::string::npos) << err;
  EXPECT_NE(err.find("100"), std::string::npos) << err;
}

// The file ends up as abcd, efgh and ij: ten bytes, two whole records of four and a tail of two.
// WriteRecord takes its length from the file's record size, so the literal's closing zero byte is
// not written.
TEST_F(DosFilesTest, RecordsRoundTripAndAShortTailIsRefused) {
  TypedFile w;
  ASSERT_TRUE(RewriteTyped(w, "rec.bin", 4));
  ASSERT_TRUE(WriteRecord(w, "abcd"));
  ASSERT_TRUE(WriteRecord(w, "efgh"));
  ASSERT_TRUE(CloseTyped(w));
  std::ofstream("rec.bin", std::ios::binary | std::ios::app) << "ij";  // half a record

  TypedFile r;
  ASSERT_TRUE(ResetTyped(r, "rec.bin", 4));
  std::array<char, 4> rec{};
  ASSERT_TRUE(ReadRecord(r, rec.data()));
  EXPECT_EQ(std::string(rec.data(), 4), "abcd");
  ASSERT_TRUE(ReadRecord(r, rec.data()));
  EXPECT_EQ(std::string(rec.data(), 4), "efgh");
  // Asked twice, because a refused tail must stay refused and not be taken for a record on the
  // next call.
  EXPECT_FALSE(ReadRecord(r, rec.data()));
  EXPECT_FALSE(ReadRecord(r, rec.data()));
  EXPECT_TRUE(CloseTyped(r));
  EXPECT_FALSE(ReadRecord(r, rec.data())) << "closed file";
}

TEST_F(DosFilesTest, ResetRefusesMissingFilesAndDirectories) {
  fs::create_directory("sub");
  TypedFile f;
  EXPECT_FALSE(ResetTyped(f, "missing.def", 89));
  EXPECT_FALSE(ResetTyped(f, "sub", 89));
  // A failed open leaves no handle behind.
  EXPECT_EQ(f.f, nullptr);
  TextFile t;
  EXPECT_FALSE(ResetText(t, "missing.hlp"));
  EXPECT_FALSE(ResetText(t, "sub"));
  // A text file that failed to open counts as at its end, so a loop that reads until EofText stops
  // before its first read.
  EXPECT_TRUE(EofText(t));
}

// Only regular files are read: a pipe (even one with a writer, which would give the reader
// bytes forever or block it) and a device such as /dev/zero, also through a link, are refused at
// once, as the help file, the colour table and the defaults are opened.
TEST_F(DosFilesTest, ResetRefusesPipesAndDevices) {
  ASSERT_EQ(mkfifo("rohr", 0644), 0);
  const int schreiber = open("rohr", O_RDWR | O_NONBLOCK);  // so an open for reading would not block
  ASSERT_GE(schreiber, 0);
  // The name looks like an ordinary help file, so the refusal has to judge what the link leads to.
  fs::create_symlink("/dev/zero", "help.hlp");
  Put("echt.hlp", "00 01\r\nText\r\n");
  for (const char* name : {"rohr", "help.hlp", "/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(name);
    TextFile t;
    EXPECT_FALSE(ResetText(t, name));
    TypedFile f;
    EXPECT_FALSE(ResetTyped(f, name, 89));
    EXPECT_EQ(OpenRegularForReading(name), nullptr);
  }
  // The counterpart: a regular file still opens, so the refusals above do not come from refusing
  // everything.
  TextFile t;
  EXPECT_TRUE(ResetText(t, "echt.hlp"));
  CloseText(t);
  close(schreiber);
}

TEST_F(DosFilesTest, AtomicWriteReplacesWholeOrNotAtAll) {
  Put("Farben.tab", "old contents");
  ASSERT_TRUE(WriteFileAtomically("Farben.tab", "new", 3));
  EXPECT_EQ(Get("Farben.tab"), "new");
  // The temporary file's private mode is not kept.
  struct stat st {};
  ASSERT_EQ(stat("Farben.tab", &st), 0);
  // 0044 are the read bits of group and others. A private 0600 would give 0 here, while 0644 gives
  // 0044.
  EXPECT_NE(st.st_mode & 0044, 0u);

  // Failures: the target is a directory or a pipe (kept as it was); the directory does not exist.
  fs::create_directory("adir");
  int fehler = 0;
  EXPECT_FALSE(WriteFileAtomically("adir", "x", 1, &fehler));
  EXPECT_EQ(fehler, EISDIR);
  EXPECT_TRUE(fs::is_directory("adir"));
  EXPECT_TRUE(fs::is_empty("adir"));
  ASSERT_EQ(mkfifo("rohr", 0644), 0);
  EXPECT_FALSE(WriteFileAtomically("rohr", "x", 1, &fehler));
  EXPECT_NE(fehler, 0);
  EXPECT_TRUE(fs::is_fifo("rohr"));
  EXPECT_FALSE(WriteFileAtomically("nowhere/Farben.tab", "x", 1));
  EXPECT_FALSE(fs::exists("nowhere"));

  // Nothing but the three entries is left behind.
  std::set<std::string> names;
  // Listing the whole directory finds a leftover temporary file whatever it is called.
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"Farben.tab", "adir", "rohr"}));
  EXPECT_EQ(Get("Farben.tab"), "new");
}

// A failed write says why in German words, never as a bare number or the system's English
// text, and mentions the old file only when there is one.
TEST_F(DosFilesTest, FailedWritesSayWhyInWords) {
  ASSERT_EQ(mkfifo("rohr", 0644), 0);
  fs::create_directory("adir");
  fs::create_symlink("schleife2", "schleife1");
  fs::create_symlink("schleife1", "schleife2");
  Put("alt.tab", "old");
  struct Fall {
    std::string name;
    bool gross;  // written beyond a file size limit
    const char* text;
  };
  // The addition about the old file is expected only for alt.tab. neu.tab does not exist yet, and
  // rohr and adir exist but are not files whose contents could be kept. The name of 304 characters
  // is beyond the 255 bytes usual for one path component.
  const Fall faelle[] = {
      {"rohr", false, "keine gewöhnliche Datei"},
      {"adir", false, "dort steht ein Verzeichnis"},
      {"schleife1", false, "zu viele symbolische Verweise"},
      {std::string(300, 'n') + ".mfs", false, "Dateiname ist zu lang"},
      {"fehlt/neu.tab", false, "Verzeichnis fehlt"},
      {"neu.tab", true, "Datei wird zu groß"},
      {"alt.tab", true, "Datei wird zu groß (alte Datei unverändert)"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name.substr(0, 20));
    const std::string daten(4096, 'x');
    int fehler = 0;
    rlimit alt{};
    getrlimit(RLIMIT_FSIZE, &alt);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, which is the error under test.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    if (f.gross) {
      rlimit eng = alt;
      eng.rlim_cur = 64;
      setrlimit(RLIMIT_FSIZE, &eng);
    }
    EXPECT_FALSE(WriteFileAtomically(f.name, daten.data(), daten.size(), &fehler));
    // Limit first, handler second: as long as the limit is low, the signal has to stay ignored.
    setrlimit(RLIMIT_FSIZE, &alt);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(WriteFailureText(f.name, fehler), Cp437(f.text)) << fehler;
  }
  EXPECT_EQ(Get("alt.tab"), "old");
  // Causes no test here can bring about: their own words; and none of any errno is a number or
  // the system's text.
  EXPECT_EQ(ErrnoText(ENOSPC), Cp437("Datenträger ist voll"));
  EXPECT_EQ(ErrnoText(EDQUOT), Cp437("Datenträger ist voll"));
  EXPECT_EQ(ErrnoText(EACCES), Cp437("keine Schreibberechtigung"));
  EXPECT_EQ(ErrnoText(EROFS), Cp437("Datenträger ist schreibgeschützt"));
  // Linux numbers its errors from 1 to 133 with gaps. The gaps are asked for as well, so the
  // fallback wording must also do without the number.
  for (int e = 1; e < 134; ++e) {
    const std::string t = ErrnoText(e);
    EXPECT_EQ(t.find_first_of("0123456789"), std::string::npos) << e;
    EXPECT_NE(t, std::strerror(e)) << e;
  }
}

TEST_F(DosFilesTest, AtomicWriteKeepsTheOldFileWhenTheDirectoryRefuses) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  fs::create_directory("ro");
  Put("ro/Farben.tab", "old");
  // Reading and searching stay allowed, so the old file can be found, but no entry can be created
  // or renamed in the directory.
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(WriteFileAtomically("ro/Farben.tab", "new", 3));
  // Write permission must come back, or the remove_all of a later run could not empty the
  // directory.
  fs::permissions("ro", fs::perms::owner_all);
  EXPECT_EQ(Get("ro/Farben.tab"), "old");
}

// A save through a symbolic link (ifs/farn.mfs -> ../entwurf/farn.mfs, or an absolute one)
// replaces the file the link names and keeps the link; a loop of links fails with ELOOP.
TEST_F(DosFilesTest, AtomicWriteGoesThroughSymbolicLinks) {
  fs::create_directories("ifs");
  fs::create_directories("entwurf");
  Put("entwurf/farn.mfs", "alt");
  // A relative link counts from the directory it lies in: ../entwurf seen from ifs, not from the
  // current directory.
  fs::create_symlink("../entwurf/farn.mfs", "ifs/farn.mfs");
  // The target does not exist yet, so this save has to create the file at the far end of the link.
  fs::create_symlink(fs::absolute("entwurf/neu.mfs"), "ifs/neu.mfs");
  fs::create_symlink("kette.mfs", "ifs/zwei.mfs");
  fs::create_symlink("farn.mfs", "ifs/kette.mfs");  // a link to a link
  // Each save writes its own link name as the contents. entwurf/farn.mfs is written twice, and the
  // differing text shows that the second save, through zwei, kette and farn, arrived too.
  for (const auto& [name, ziel] : {std::pair{"ifs/farn.mfs", "entwurf/farn.mfs"}, std::pair{"ifs/neu.mfs", "entwurf/neu.mfs"},
                                   std::pair{"ifs/zwei.mfs", "entwurf/farn.mfs"}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteFileAtomically(name, name, std::strlen(name)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(name)));
    EXPECT_EQ(Get(ziel), name);
  }
  std::string ziel;
  ASSERT_TRUE(FollowLinks("ifs/zwei.mfs", ziel));
  // Compares the files themselves, since the followed path may be spelled differently.
  EXPECT_TRUE(fs::equivalent(ziel, "entwurf/farn.mfs"));
  fs::create_symlink("b", "ifs/a");
  fs::create_symlink("a", "ifs/b");
  int fehler = 0;
  EXPECT_FALSE(WriteFileAtomically("ifs/a", "x", 1, &fehler));
  EXPECT_EQ(fehler, ELOOP);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("ifs/a")));
  size_t dateien = 0;
  for (const char* ordner : {"ifs", "entwurf"})
    for (const auto& e : fs::directory_iterator(ordner)) dateien += !fs::is_symlink(e.symlink_status());
  EXPECT_EQ(dateien, 2u) << "a temporary file was left behind";
}

// Writes fail with EFBIG beyond a file-size limit, which holds for root too.
class FileSizeLimit {
 public:
  // Lowers just the soft limit; the hard one stays, so the destructor can raise it again without
  // special rights. The signal is ignored before the limit drops, so no write can meet the limit
  // with the default handler in place.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int);
};

TEST_F(DosFilesTest, AtomicWriteFailingHalfwayKeepsTheOldFile) {
  Put("Farben.tab", "old contents");
  const std::string big(4096, 'n');
  {
    // The limit of 1000 lies below the 4096 bytes to be written, so the write breaks off after it
    // has begun. The block ends the limit before the results are checked.
    FileSizeLimit limit(1000);
    EXPECT_FALSE(WriteFileAtomically("Farben.tab", big.data(), big.size()));
  }
  EXPECT_EQ(Get("Farben.tab"), "old contents");
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(".")) entries += e.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1u) << "the temporary file was left behind";
}

// Directories ---------------------------------------------------------------------------------

TEST_F(DosFilesTest, DirectoryLookupAndListing) {
  fs::create_directory("bgi");
  Put("ifs", "a file, not a directory");
  fs::create_directory("rgb");
  Put("rgb/b.mfs", "");
  Put("rgb/a.ifs", "");
  fs::create_directory("rgb/sub");
  EXPECT_TRUE(DirectoryExists("bgi"));
  EXPECT_FALSE(DirectoryExists("ifs"));
  EXPECT_FALSE(DirectoryExists("missing"));
  EXPECT_FALSE(DirectoryExists(""));

  std::array<std::string, 5> names;
  // A wrong value on purpose: the call has to set the count, not add to it or leave it.
  size_t count = 99;
  ASSERT_TRUE(ListDirectory("rgb", names.data(), names.size(), count));
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(names[0], "a.ifs");
  EXPECT_EQ(names[1], "b.mfs");
  // With room for one name the call still succeeds and gives the first in sorted order, although
  // b.mfs was created earlier.
  ASSERT_TRUE(ListDirectory("rgb", names.data(), 1, count));
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(names[0], "a.ifs");
  EXPECT_FALSE(ListDirectory("missing", names.data(), names.size(), count));
  EXPECT_EQ(count, 0u);
}

// A folder the user made as IFS/ is found as "ifs", and the file calls reach what is in it.
TEST_F(DosFilesTest, NamesIgnoreCaseButAnExactMatchWins) {
  fs::create_directory("IFS");
  Put("IFS/Farn.MFS", "farn");
  fs::create_directory("Rgb");
  fs::create_directory("rgb");
  fs::create_directory("BGI");
  struct Fall {
    const char* name;
    std::string want;
  } const faelle[] = {
      {"ifs", "IFS"},
      {"ifs/farn.mfs", "IFS/Farn.MFS"},
      {"rgb", "rgb"},                    // exact before a case variant
      {"bgi/neu.png", "BGI/neu.png"},    // a new file in a found folder
      {"ifs/neu/x.mfs", "IFS/neu/x.mfs"},  // no match: the rest as written
      {"fehlt/x", "fehlt/x"},
      {"./IFS/FARN.mfs", "./IFS/Farn.MFS"},
  };
  // Each part of the path is matched in turn until one is not found. For ifs/neu/x.mfs, ifs
  // becomes IFS, neu has no match, and the rest stays as written.
  for (const Fall& f : faelle) EXPECT_EQ(DosPath(f.name), f.want) << f.name;

  EXPECT_TRUE(DirectoryExists("ifs"));
  EXPECT_TRUE(DirectoryExists("bgi"));
  std::array<std::string, 4> names;
  size_t count = 0;
  ASSERT_TRUE(ListDirectory("ifs", names.data(), names.size(), count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(names[0], "Farn.MFS");
  TypedFile t;
  ASSERT_TRUE(ResetTyped(t, "ifs/FARN.mfs", 4));
  char rec[4];
  EXPECT_TRUE(ReadRecord(t, rec));
  CloseTyped(t);
  ASSERT_TRUE(WriteFileAtomically("ifs/farn.mfs", "neu!", 4));
  EXPECT_EQ(Get("IFS/Farn.MFS"), "neu!");  // replaced, not written beside it
  // The standard library compares names exactly, so this shows that no second folder was made
  // beside IFS.
  EXPECT_FALSE(fs::exists("ifs"));
}

// Text files ----------------------------------------------------------------------------------

TEST_F(DosFilesTest, TextLinesEndWithCrLfOrLf) {
  const std::string longLine(300, 'x');
  // A CR is dropped only directly before an LF; the one inside the third line stays. The line of
  // 300 characters is cut to 255 and its other 45 are skipped, so the next read gives "nach lang".
  // The last line counts without a line end.
  Put("help.hlp", "eins\r\nzwei\nmit\rCR\r\n\r\n" + longLine + "\r\nnach lang\r\nletzte");
  TextFile t;
  ASSERT_TRUE(ResetText(t, "help.hlp"));
  std::vector<std::string> lines;
  std::string line;
  while (!EofText(t)) {
    ASSERT_TRUE(ReadLnText(t, line));
    lines.push_back(line);
  }
  EXPECT_FALSE(ReadLnText(t, line));
  CloseText(t);
  const std::vector<std::string> expected = {"eins", "zwei", "mit\rCR", "", std::string(255, 'x'),
                                             "nach lang", "letzte"};
  EXPECT_EQ(lines, expected);
}

TEST_F(DosFilesTest, EmptyTextFileIsAtItsEnd) {
  Put("leer.hlp", "");
  TextFile t;
  ASSERT_TRUE(ResetText(t, "leer.hlp"));
  EXPECT_TRUE(EofText(t));
  // A failed read must clear the line, so a caller cannot mistake old text for new.
  std::string line = "stale";
  EXPECT_FALSE(ReadLnText(t, line));
  EXPECT_EQ(line, "");
  CloseText(t);
}

// Random numbers and time ---------------------------------------------------------------------

TEST(RandomGenerator, SeededSequenceIsFixedAndInRange) {
  RandSeed(12345);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) {
    const int r = Random(6);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 6);
    first.push_back(r);
  }
  RandSeed(12345);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random(6), first[i]);
  // Every value turns up: the generator is not stuck on a few.
  EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 6u);
  // The same on every machine: fixed values for seed 1.
  RandSeed(1);
  // Pins the generator's arithmetic: a change to it would still pass the repeat check above, but
  // not this value.
  EXPECT_EQ(Random(1000), 236);
  // An empty or negative range gives 0 and is no error.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  for (int i = 0; i < 1000; ++i) {
    const double d = RandomReal();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
}

TEST(Clock, DelayAdvancesTheTicks) {
  const uint32_t before = TicksMs();
  DelayMs(20);
  // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 4 it is 20.
  // There is no upper bound, because the system may wake the process late.
  EXPECT_GE(TicksMs() - before, 20u);
}

}  // namespace
}  // namespace farnwerk::platform
