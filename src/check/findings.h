// The findings of the input checker as they are gathered: each kept once, and at most a few of one
// kind per file, the rest counted into one closing line of that kind.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "check/check.h"

namespace mirab65::check {

class Findings {
 public:
  // The number of findings of one kind listed for one file before they are only counted.
  static constexpr int kListed = 3;

  // A finding at `line` of `file` (0: the whole file). The same finding met again, as in a file
  // that several alternatives read, is kept once.
  void add(const std::string& file, long line, const std::string& kind, const std::string& message);
  // A note (see Finding::note), kept and cut short as the warnings are.
  void note(const std::string& file, long line, const std::string& kind, const std::string& message);
  // The report: the findings in the order found, each kind cut short followed by its count.
  Report report() const;

 private:
  struct Counted {
    int listed = 0, more = 0;
    size_t last = 0;  // where in `findings_` the last listed one stands
  };
  std::vector<Finding> findings_;
  std::set<std::tuple<std::string, long, std::string, std::string>> seen_;
  std::map<std::pair<std::string, std::string>, Counted> kinds_;
  int total_ = 0, notes_ = 0;
  void keep(const std::string& file, long line, const std::string& kind, const std::string& message, bool note);
};

}  // namespace mirab65::check
