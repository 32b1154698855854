// The reference-zone file as the condensing step read it, handed to the input checker beside the
// run, so that the largest input is read once: what the checker asks of each line, taken by the
// step from its own reading of it.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mirab65 {

struct ReferenceRead {
  // A line whose columns hold what the layout expects: no tab, a reference number that converts,
  // 176 counts of digits and blanks that convert. Nothing else of it is needed.
  struct Line {
    int32_t number = 0;    // its reference number
    bool households = false;  // a count is not 0
    bool runs_on = false;  // columns 1790 and 1791 both hold digits: the last count runs on
  };
  std::vector<Line> lines;                // every line of the file, in order
  std::map<long, std::string> otherwise;  // by line number: the text of each other line
  bool complete = false;                  // the step read every line of the file
};

// One reference-zone file's reading, given once by the step that reads it (or given up, where
// the run never reads it) and taken by the checker, which waits for it.
class ReferenceHandoff {
 public:
  explicit ReferenceHandoff(std::string file) : file_(std::move(file)), taken_(given_.get_future().share()) {}
  const std::string& file() const { return file_; }
  // Whether the reading of `name` is still wanted.
  bool wants(const std::string& name) const { return !done_ && name == file_; }
  // Hands the reading over; null: the run did not read the file through. Once only; later calls
  // do nothing.
  void give(std::shared_ptr<const ReferenceRead> read) {
    if (done_) return;
    done_ = true;
    given_.set_value(std::move(read));
  }
  // What was given, once it is.
  std::shared_future<std::shared_ptr<const ReferenceRead>> taken() const { return taken_; }

 private:
  std::string file_;
  std::promise<std::shared_ptr<const ReferenceRead>> given_;
  std::shared_future<std::shared_ptr<const ReferenceRead>> taken_;
  bool done_ = false;  // touched by the giving thread only
};

}  // namespace mirab65
