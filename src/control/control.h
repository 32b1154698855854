// The alternative in hand: its codes and zone counts from the run control file, and the file set
// built from them.
#pragma once

#include <string>

#include "model/alternative.h"
#include "record/layout.h"

namespace mirab65 {

struct State;
class InputFile;

// Record layouts of the control files, shared by their readers and the input checker.
namespace layouts {
extern const Layout filein_code;     // QORVEX.CTL, the record after FILEIN: the regional code
extern const Layout scenario;        // PROFILE.MAS, the record after SCENARIO
extern const Layout balattr;         // PROFILE.MAS, the record after BALATTR: the balancing switch
extern const Layout run_control[7];  // the seven records of an alternative in the run control file
}  // namespace layouts


// The run control file holds seven records per alternative. Records 1-6 of the next group: false
// when the file ends where a group is due; a file that ends inside the group is a read past the
// end.
bool read_alternative(InputFile& ctl, Alternative& alt);
// Record 7, the separator: two blanks when another alternative follows, "99" after the last one.
std::string read_separator(InputFile& ctl);

// The fourteen file names of the alternative with these codes.
AltFiles alternative_files(const std::string& AREA, const std::string& YRALT);

// Checks the alternative, reads the scenario from PROFILE.MAS and builds the file names.
void INOUT65(State& s);

}  // namespace mirab65
