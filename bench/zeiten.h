// A console reporter that also keeps each benchmark's time per iteration (wall clock, as
// reported), so a benchmark can print ratios of runs measured in the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace farnwerk::bench {

class Zeiten_Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred) continue;
      const std::string n = r.benchmark_name();
      zeiten_[n.substr(0, n.find('/'))] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of the benchmark registered under this name (without its /arguments), 0 if it did
  // not run or failed.
  double Zeit(const std::string& name) const {
    const auto i = zeiten_.find(name);
    return i == zeiten_.end() ? 0 : i->second;
  }

 private:
  std::map<std::string, double> zeiten_;
};

}  // namespace farnwerk::bench
