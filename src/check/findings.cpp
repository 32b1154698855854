// Findings as they are gathered, and the report they make.
#include "check/findings.h"

#include <algorithm>
#include <ostream>

namespace mirab65::check {

// Gathers findings, drops repeats and turns them into a report that lists a few per file and kind
// and counts the rest. Findings::add does the sorting as each finding arrives: it looks up the
// level in the table of kinds, and marks the finding as listed or puts its index among the
// surplus. Findings::report then only reads that state, so it can be called without changing it,
// and print writes the listed part of its result.
const std::vector<KindLevel>& kinds() {
  static const std::vector<KindLevel> list = {
      // Files and the run control file
      {"missing", false}, {"unreadable", false}, {"control", false}, {"run-control", false}, {"zone-count", false},
      {"unread", false}, {"bom", false}, {"bom-passed", true},
      // Lines
      {"tab", false}, {"split-number", false}, {"run-together", false}, {"shifted", false}, {"runs-on", false},
      {"beside", false}, {"conversion", false}, {"blank-line", false}, {"ends-early", false},
      // Counts and order
      {"count", false}, {"order", false}, {"duplicate", false}, {"range", false}, {"zone", false},
      {"deck-zone", false}, {"missing-station", false}, {"missing-records", false}, {"gap", true},
      // Values
      {"plausibility", false}, {"outlier", false}, {"ratio", true}, {"large", true}, {"shares", false}, {"percentages", false},
      {"rate-point", false}, {"missing-rate", false}, {"generator-totals", false}, {"no-rates", false}, {"no-school", false},
      {"reference", false}, {"reference-missing", false}, {"reference-note", true}, {"seed", false},
  };
  return list;
}

bool is_note(const std::string& kind) {
  for (const KindLevel& k : kinds())
    if (kind == k.kind) return k.note;
  return false;
}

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

// Sums `count` rather than entries, so a closing line weighs as many findings as it stands for:
// five warnings of one kind give three entries of 1 and a closing line of 2, and the result is 5.
int Report::in_file(const std::string& name) const {
  int n = 0;
  for (const Finding& f : findings)
    if (f.file == name && !f.note) n += f.count;
  return n;
}

void Findings::add(const std::string& file, long line, const std::string& kind, const std::string& message) {
  // The index stored is the size of `all_` before the push below, so it is the place this finding
  // will take; nothing may be added to `all_` in between.
  auto [at, added] = seen_.try_emplace({file, line, kind, message}, all_.size());
  if (!added) {
    // Met again for another alternative: a finding of several.
    if (all_[at->second].alternative != alternative_) all_[at->second].alternative.clear();
    return;
  }
  const bool note = is_note(kind);
  // Counted whether listed or not, so the totals cover the surplus too, but not repeats, which
  // have returned above.
  ++(note ? notes_ : total_);
  Counted& c = kinds_[{file, kind}];
  const bool listed = c.listed < kListed;
  if (listed) {
    ++c.listed;
    c.last = all_.size();
  } else {
    c.more.push_back(all_.size());
  }
  all_.push_back({file, line, kind, message, 1, note, alternative_});
  listed_.push_back(listed);
}

namespace {

// The line that counts the findings of a kind past those listed, with their lines.
std::string more_text(const std::vector<Finding>& all, const std::vector<size_t>& more) {
  std::string text = "and " + std::to_string(more.size()) + " more like the one above in this file";
  std::vector<long> lines;
  for (size_t i : more)
    if (all[i].line > 0) lines.push_back(all[i].line);
  std::sort(lines.begin(), lines.end());
  // Several findings may share a line, so fewer lines may be named than the count at the start of
  // the text says.
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  if (lines.empty()) return text;
  text += lines.size() == 1 ? " (line " : " (lines ";
  const size_t named = std::min(lines.size(), static_cast<size_t>(Findings::kLinesNamed));
  for (size_t k = 0; k < named; ++k) text += (k ? ", " : "") + std::to_string(lines[k]);
  if (named < lines.size()) text += " and " + std::to_string(lines.size() - named) + " more lines";
  return text + ")";
}

}  // namespace

Report Findings::report() const {
  Report r;
  r.total = total_;
  r.notes = notes_;
  r.all = all_;
  // Each cut kind's count follows its last listed finding.
  std::map<size_t, const std::pair<const std::pair<std::string, std::string>, Counted>*> after;
  // A finding has one file and one kind, so no two entries share a `last` and none overwrites
  // another here.
  for (const auto& k : kinds_)
    if (!k.second.more.empty()) after[k.second.last] = &k;
  for (size_t i = 0; i < all_.size(); ++i) {
    if (!listed_[i]) continue;
    r.findings.push_back(all_[i]);
    auto a = after.find(i);
    if (a == after.end()) continue;
    const std::vector<size_t>& more = a->second->second.more;
    r.findings.push_back({a->second->first.first, 0, a->second->first.second, more_text(all_, more),
                          static_cast<int>(more.size()), all_[i].note, ""});
  }
  return r;
}

void print(const Report& report, std::ostream& err, bool notes) {
  for (const Finding& f : report.findings)
    if (notes || !f.note) err << f.text() << '\n';
  err.flush();
}

}  // namespace mirab65::check
