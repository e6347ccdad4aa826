// A run directory of a test's own, as the build assembles one: fonts in bgi/, ifs/, rgb/, the
// colour table and the help file. Shared by the whole-program tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/harness/harness.h"

namespace farnwerk::test {

struct Laufverzeichnis {
  bool bgi = true, ifs = true, rgb = true, farben = true, hilfe = true;

  // Leaves out what a case names.
  void Anlegen(const std::filesystem::path& dir) const {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path run = RunDir();
    if (bgi) {
      fs::create_directories(dir / "bgi");
      for (const auto& f : fs::directory_iterator(run / "bgi"))
        fs::copy_file(f.path(), dir / "bgi" / f.path().filename());
    }
    if (ifs) fs::create_directories(dir / "ifs");
    if (rgb) fs::create_directories(dir / "rgb");
    if (farben) fs::copy_file(run / "Farben.tab", dir / "Farben.tab");
    if (hilfe) fs::copy_file(run / "help.hlp", dir / "help.hlp");
  }
};

// The current test's folder under the test output; parameterised names hold a '/'.
inline std::filesystem::path Testverzeichnis(const std::string& gruppe) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return std::filesystem::path(TestOutputDir()) / gruppe / name;
}

}  // namespace farnwerk::test
