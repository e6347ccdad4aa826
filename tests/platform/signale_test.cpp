#include "platform/signale.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace farnwerk::platform {
namespace {

class EndSignals : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { RestoreEndSignals(); }
};

// Deferred, a signal is only noted, the first one kept; the old handlers come back afterwards.
TEST_P(EndSignals, DeferredSignalIsNotedOnly) {
  InstallEndSignals();
  DeferEndSignals(true);
  EXPECT_EQ(EndSignalReceived(), 0);
  raise(GetParam());
  raise(GetParam() == SIGINT ? SIGTERM : SIGINT);
  EXPECT_EQ(EndSignalReceived(), GetParam());
  RestoreEndSignals();
  EXPECT_EQ(EndSignalReceived(), 0);
  struct sigaction now {};
  sigaction(GetParam(), nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// Not deferred, the signal ends the process with exit code 0 right where it arrives.
TEST_P(EndSignals, UndeferredSignalEndsWithZero) {
  const pid_t pid = fork();
  if (pid == 0) {
    InstallEndSignals();
    raise(GetParam());
    _exit(7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Deferred, a signal the program never takes (stuck in a loop that polls no input) still ends it
// with exit code 0. The wait only ends a hung run; it measures nothing.
TEST(EndSignalsStuck, DeferredSignalEndsAProgramThatNeverTakesIt) {
  const pid_t pid = fork();
  if (pid == 0) {
    InstallEndSignals();
    DeferEndSignals(true);
    raise(SIGTERM);
    for (volatile bool weiter = true; weiter;) {
    }
    _exit(7);
  }
  int status = 0;
  pid_t fertig = 0;
  for (int i = 0; i < 6000 && fertig == 0; ++i) {
    fertig = waitpid(pid, &status, WNOHANG);
    if (fertig == 0) usleep(20000);
  }
  if (fertig == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the signal did not end the program";
  }
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(All, EndSignals, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

}  // namespace
}  // namespace farnwerk::platform
