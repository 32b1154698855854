// The reference-zone household file condensed into STP60.TEM: for every reference zone, the
// percentage distribution of its households over the worker cells and person cells of each
// children class. The step reads the file once in full (stp60_first_read.cpp), finds the order
// in which the records of each number are summed and reads again those not in file order
// (stp60_assembly.cpp), then keeps the records for the stratification.
#include <memory>
#include <string>
#include <vector>

#include "input/input.h"
#include "input/stp60_parts.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/sink.h"
#include "model/state.h"

namespace mirab65 {

const Layout layouts::reference_right("26X,I4");  // column 30 holds a digit: number in columns 27-30
const Layout layouts::reference_left("25X,I4");   // otherwise: number in columns 26-29
const Layout layouts::reference_counts("30X,176I10");

namespace {

using namespace reference_file;

const Layout kTem("I5,56F6.2");
const char* const kTemName = "STP60.TEM";

}  // namespace

void STP60(State& s) {
  const std::string name = file_name(s.files.FSTP60);
  if (!platform::file_exists(s.dir, name)) s.con.stop({{"FILE", s.files.FSTP60, "NOT PRESENT"}, {"ABNORMAL STOP"}});
  InputFile in(s.dir, name);
  // The work file is made now and its records are kept in memory for the stratification; they
  // are written only when the run stops before the stratification has removed the file.
  OutputFile(s.dir, kTemName).close();
  WorkFiles& work = s.work;
  work.seeds.clear();
  work.seeds_held = true;
  static const CountPlaces places = count_places(count_cells());

  // The checker beside the run takes this reading of the file in place of one of its own; where
  // the reading stops short, it reads the file itself.
  std::shared_ptr<ReferenceRead> kept;
  ReferenceHandoff* handoff = s.reference_handoff && s.reference_handoff->wants(name) ? s.reference_handoff : nullptr;
  if (handoff) kept = std::make_shared<ReferenceRead>();
  FirstRead f;
  try {
    first_read(in, places, f, kept.get());
  } catch (...) {
    // However the reading ends early, a checker waiting for it is told to read the file itself;
    // the stop goes on.
    if (handoff) handoff->give(nullptr);
    throw;
  }
  if (handoff) {
    kept->complete = true;
    handoff->give(std::move(kept));
  }
  const Assembly a = assembly_order(f);
  const SumsTable in_scan_order = a.second_read ? second_read(in, places, f, a) : SumsTable();
  write_seeds(f, a, in_scan_order, work.seeds);
  // A percentage whose field would not read back as a plain number (asterisks) is met by the
  // stratification's read of the file, as the file holds it.
  for (WorkFiles::Seed& seed : work.seeds)
    if (!real_fields_read_back(seed.tem, 6, 2, seed.read.data())) {
      write_held_seeds(s);
      work.seeds_held = false;
      work.seeds.clear();
      return;
    }
}

void write_held_seeds(const State& s) {
  if (!s.work.seeds_held) return;
  OutputFile tem(s.dir, kTemName);
  std::vector<Value> values;
  values.reserve(57);
  for (const WorkFiles::Seed& seed : s.work.seeds) {
    values.clear();
    values.emplace_back(seed.zone);
    for (float t : seed.tem) values.emplace_back(t);
    tem.write(kTem, values);
  }
  tem.close();
}

}  // namespace mirab65
