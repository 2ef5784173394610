// The console table plus, after the run, one line per performance target:
// "frame 10000/100 = 1.07 (target <= 1.5) PASS". Figures are the medians of
// a benchmark's repetitions (or its single run), all from the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, counters after the times as Google Benchmark prints them.
  TargetReporter() : ConsoleReporter(::isatty(::fileno(stdout)) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) runs_.push_back(r);
  }

  // The run of `function` with these arguments ("blocks:100", or "" for none):
  // the median when it was repeated. Null when it did not run or failed.
  const Run* Find(const std::string& function, const std::string& args = "") const {
    const Run* single = nullptr;
    for (const Run& r : runs_) {
      if (r.run_name.function_name != function || r.run_name.args != args) continue;
      if (r.error_occurred) return nullptr;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") return &r;
      if (r.run_type == Run::RT_Iteration && !single) single = &r;
    }
    return single;
  }

  // Real time per iteration in seconds; negative when there is no such run.
  double Seconds(const std::string& function, const std::string& args = "") const {
    const Run* r = Find(function, args);
    return r ? r->GetAdjustedRealTime() * UnitSeconds(r->time_unit) : -1.0;
  }

  // A counter of the run; negative when absent.
  double Counter(const std::string& function, const std::string& args, const std::string& name) const {
    const Run* r = Find(function, args);
    if (!r) return -1.0;
    auto it = r->counters.find(name);
    return it == r->counters.end() ? -1.0 : it->second.value;
  }

  // Prints a figure with its unit; returns it so it can take part in a target.
  double Figure(const char* label, double seconds, const char* unit, double unitSeconds) {
    if (seconds < 0) {
      std::printf("%s: not measured\n", label);
    } else {
      std::printf("%s = %.3g %s\n", label, seconds / unitSeconds, unit);
    }
    return seconds;
  }

  // "label = value (target <= limit) PASS"; a missing figure fails.
  void AtMost(const char* label, double value, double limit, const char* unit = "", double unitSeconds = 1) {
    const bool measured = value >= 0;
    const bool pass = measured && value <= limit;
    if (measured) {
      std::printf("%s = %.3g%s%s (target <= %.3g%s%s) %s\n", label, value / unitSeconds, *unit ? " " : "", unit,
                  limit / unitSeconds, *unit ? " " : "", unit, pass ? "PASS" : "FAIL");
    } else {
      std::printf("%s: not measured (target <= %.3g%s%s) FAIL\n", label, limit / unitSeconds, *unit ? " " : "", unit);
    }
    failures_ += pass ? 0 : 1;
  }

  // Ratio of two figures against a limit.
  void RatioAtMost(const char* label, double numerator, double denominator, double limit) {
    AtMost(label, (numerator >= 0 && denominator > 0) ? numerator / denominator : -1.0, limit);
  }

  // A yes-or-no target.
  void Holds(const char* label, bool ok, const std::string& detail) {
    std::printf("%s: %s %s\n", label, detail.c_str(), ok ? "PASS" : "FAIL");
    failures_ += ok ? 0 : 1;
  }

  int Failures() const { return failures_; }

  static double UnitSeconds(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond:
        return 1e-9;
      case benchmark::kMicrosecond:
        return 1e-6;
      case benchmark::kMillisecond:
        return 1e-3;
      case benchmark::kSecond:
        return 1.0;
    }
    return 1.0;
  }

 private:
  std::vector<Run> runs_;
  int failures_ = 0;
};

}  // namespace bench
