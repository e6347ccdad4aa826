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

INSTANTIATE_TEST_SUITE_P(All, EndSignals, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

}  // namespace
}  // namespace farnwerk::platform
