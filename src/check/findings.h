// The findings of the input checker as they are gathered: each kept once, each of a kind that is a
// warning or a note, and at most a few of one kind per file shown, the rest counted into one
// closing line of that kind that names their lines.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "check/check.h"

namespace mirab65::check {

// Every kind of finding, with its level: a warning (the run will be harmed: it reads fields from
// the wrong columns, stops, or computes with a value that cannot be right in its own zone or
// record) or a note (worth a look: a value unusual for the region, a gap in a list the run fills
// by design).
struct KindLevel {
  const char* kind;
  bool note;
};
const std::vector<KindLevel>& kinds();
// Whether findings of `kind` are notes (false for a kind not in kinds()).
bool is_note(const std::string& kind);

class Findings {
 public:
  // The number of findings of one kind listed for one file before they are only counted.
  static constexpr int kListed = 3;
  // The lines named in the line that counts the rest.
  static constexpr int kLinesNamed = 20;

  // A finding at `line` of `file` (0: the whole file), a warning or a note as its kind is. The
  // same finding met again, as in a file that several alternatives read, is kept once.
  void add(const std::string& file, long line, const std::string& kind, const std::string& message);
  // The alternative ("XY_35A") whose inputs the findings added from now on concern; "" for the
  // run as a whole. A finding met again for another alternative is no longer one alternative's.
  void set_alternative(std::string alternative) { alternative_ = std::move(alternative); }
  // The report: the findings in the order found, each kind cut short followed by its count, and
  // all of them.
  Report report() const;

 private:
  struct Counted {
    int listed = 0;
    std::vector<size_t> more;  // the findings of the kind past those listed: indexes into `all_`
    size_t last = 0;           // where in `all_` the last listed one stands
  };
  std::vector<Finding> all_;
  std::vector<char> listed_;  // by finding of `all_`: 1 where it is listed
  std::map<std::tuple<std::string, long, std::string, std::string>, size_t> seen_;
  std::map<std::pair<std::string, std::string>, Counted> kinds_;
  std::string alternative_;
  int total_ = 0, notes_ = 0;
};

}  // namespace mirab65::check
