#include "platform/zwischendateien.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/signale.h"

namespace farnwerk::platform {
namespace {

namespace fs = std::filesystem;

class Zwischendateien : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / "zwischendateien_test" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::set<std::string> Namen() const {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(dir_)) n.insert(e.path().filename().string());
    return n;
  }
  std::string Ziel(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// A child that creates a temporary beside target and tells the parent its name, then either
// ends without removing it (stale) or waits to be ended (held).
pid_t Kind(const std::string& target, bool warten, std::string& temp, bool signale = false) {
  int rohr[2];
  if (pipe(rohr) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(rohr[0]);
    if (signale) InstallTempRemovalOnEndSignals();
    std::string t;
    if (CreateTemp(target, t) < 0) _exit(3);
    t += '\n';
    if (write(rohr[1], t.data(), t.size()) < 0) _exit(4);
    if (warten) pause();
    _exit(0);
  }
  close(rohr[1]);
  char c;
  temp.clear();
  while (read(rohr[0], &c, 1) == 1 && c != '\n') temp += c;
  close(rohr[0]);
  return pid;
}

// A later run removes ours that nobody holds, keeps one a running writer holds, and never
// touches other names, however alike.
TEST_F(Zwischendateien, StaleOnesGoHeldOnesAndOthersStay) {
  std::string tot, lebt;
  const pid_t a = Kind(Ziel("bild.png"), false, tot);
  ASSERT_GT(a, 0);
  waitpid(a, nullptr, 0);
  const pid_t b = Kind(Ziel("farn.mfs"), true, lebt);
  ASSERT_GT(b, 0);
  ASSERT_TRUE(fs::exists(tot));
  ASSERT_TRUE(fs::exists(lebt));
  EXPECT_TRUE(IsOurTemp(fs::path(tot).filename().string()));
  for (const char* fremd : {".bashrc.backup", ".farn.mfs.Ab12Cd", "farn.farnwerk-Ab12Cd", ".farnwerk-Ab12Cd"})
    std::ofstream(dir_ / fremd) << "x";
  EXPECT_EQ(RemoveStaleTemps(dir_.string()), 1);
  EXPECT_FALSE(fs::exists(tot));
  EXPECT_TRUE(fs::exists(lebt));
  EXPECT_EQ(Namen().size(), 5u);
  kill(b, SIGKILL);
  waitpid(b, nullptr, 0);
  EXPECT_EQ(RemoveStaleTemps(dir_.string()), 1);
  EXPECT_EQ(Namen(), (std::set<std::string>{".bashrc.backup", ".farn.mfs.Ab12Cd", "farn.farnwerk-Ab12Cd",
                                            ".farnwerk-Ab12Cd"}));
}

// An end signal while a temporary is being written removes it, and the process still ends by
// that signal.
TEST_F(Zwischendateien, EndSignalRemovesTheOnesBeingWritten) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    std::string temp;
    const pid_t pid = Kind(Ziel("bild.png"), true, temp, true);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(fs::exists(temp));
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_FALSE(fs::exists(temp));
  }
  // Forgotten once renamed: no longer ours to remove.
  std::string temp;
  const int fd = CreateTemp(Ziel("neu.tab"), temp);
  ASSERT_GE(fd, 0);
  ForgetTemp(temp);
  RemoveHeldTemps();
  EXPECT_TRUE(fs::exists(temp));
  close(fd);
}

}  // namespace
}  // namespace farnwerk::platform
