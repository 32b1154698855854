// What a caller of the run (a program that embeds it, such as the Python package) sees at the
// run's named points, beside what the program itself does there. An observer only reads: nothing
// it does changes the console, a file or the exit status of the run.
#pragma once

#include <string>
#include <vector>

namespace mirab65 {

struct State;
namespace check {
struct Report;
}

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The input checker's findings, once it has ended (not called for a run without the checker).
  virtual void findings(const check::Report&) {}
  // An alternative read from the run control file is about to run its steps.
  virtual void alternative_started(const State&) {}
  // After the stratification (MAKESEED): the zones' household cells are final.
  virtual void stratified(const State&) {}
  // After the school step (SCHOOL65): the zones' trip ends and school trips are final.
  virtual void schools_assigned(const State&) {}
  // After the alternative's last step.
  virtual void alternative_done(const State&) {}
  // At the run's end, however it ended: its exit status and the lines of its stop message (empty
  // for a run that completed).
  virtual void finished(int /*status*/, const std::vector<std::string>& /*stop_message*/) {}
};

}  // namespace mirab65
