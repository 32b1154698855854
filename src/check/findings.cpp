// Findings as they are gathered, and the report they make.
#include "check/findings.h"

#include <ostream>

namespace mirab65::check {

std::string Finding::text() const {
  std::string text = note ? "mirab65: note: " : "mirab65: warning: ";
  if (!file.empty()) {
    text += file;
    if (line > 0) {
      text += ':';
      text += std::to_string(line);
    }
    text += ": ";
  }
  return text += message;
}

// The closing line of a cut kind carries the number left out in `count`, so the sum is the full
// number: 3 listed and a closing line for 4 make 7.
int Report::in_file(const std::string& name) const {
  int n = 0;
  for (const Finding& f : findings)
    if (f.file == name && !f.note) n += f.count;
  return n;
}

void Findings::add(const std::string& file, long line, const std::string& kind, const std::string& message) {
  keep(file, line, kind, message, false);
}

void Findings::note(const std::string& file, long line, const std::string& kind, const std::string& message) {
  keep(file, line, kind, message, true);
}

void Findings::keep(const std::string& file, long line, const std::string& kind, const std::string& message, bool note) {
  // A repeat returns before any counter moves, so it adds neither to the totals nor to the number
  // left out.
  if (!seen_.insert({file, line, kind, message}).second) return;
  ++(note ? notes_ : total_);
  Counted& c = kinds_[{file, kind}];
  if (c.listed < kListed) {
    ++c.listed;
    // Taken before the push_back, so it is the index that the new finding is about to get.
    c.last = findings_.size();
    findings_.push_back({file, line, kind, message, 1, note});
  } else {
    ++c.more;
  }
}

Report Findings::report() const {
  Report r;
  r.total = total_;
  r.notes = notes_;
  // Each cut kind's count follows its last listed finding.
  std::map<size_t, const std::pair<const std::pair<std::string, std::string>, Counted>*> after;
  // Turns the kinds round, from the position of their last listed finding to the kind. A finding
  // belongs to one kind, so no two share a position. The pointers hold because kinds_ does not
  // change here.
  for (const auto& k : kinds_)
    if (k.second.more > 0) after[k.second.last] = &k;
  for (size_t i = 0; i < findings_.size(); ++i) {
    r.findings.push_back(findings_[i]);
    auto a = after.find(i);
    if (a == after.end()) continue;
    // Five findings of a kind leave `more` at 2: three are listed, then "and 2 more" with a count
    // of 2.
    const int more = a->second->second.more;
    r.findings.push_back({a->second->first.first, 0, a->second->first.second,
                          "and " + std::to_string(more) + " more like the one above in this file",
                          more, findings_[i].note});
  }
  return r;
}

void print(const Report& report, std::ostream& err, bool notes) {
  for (const Finding& f : report.findings)
    if (notes || !f.note) err << f.text() << '\n';
  err.flush();
}

}  // namespace mirab65::check
