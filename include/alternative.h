// The alternative in hand: its codes and zone counts from the run control file, and the file set
// built from them.
#pragma once

#include <string>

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

// Values of the current alternative, from the run control file.
struct Alternative {
  std::string AREA = "  ";       // 2 characters
  std::string YRALT = "   ";     // 3 characters: year and alternative letter
  int ZONESI = 0;                // internal zones 1..ZONESI
  int ZONESA = 0;                // all zones; external stations ZONESI+1..ZONESA
  int ZONE1 = 0;                 // number of the first internal zone in ZAP.TEM
  std::string TITLE;             // 80 characters
};

// The fourteen file names of an alternative, each a 12-character blank-padded text.
struct AltFiles {
  std::string FZDATA1B;  // zonal household file, ZDATA1B.<yralt>
  std::string FZDATA2;   // zonal employment file, ZDATA2<area>.TEM
  std::string FZDATA3B;  // special generator file, ZDATA3B.<yralt>
  std::string FZDATA4B;  // external station file, ZDATA4B.<yralt>
  std::string FSCHOOL;   // school file, SCHOOL.<yralt>
  std::string FSTP60;    // reference-zone household file, STP60<area>.SYN
  std::string FPBSCH;    // public school trip table, PBSCH.<area>
  std::string FA1DECK;   // auto deck, A1DECK.<area>
  std::string FGEN;      // report file, GEN<area>.OUT
  std::string FGRATEB;   // trip rate file, GRATEB<area>.SYN
  std::string FPRODS;    // production file, PRODS.<area>
  std::string FATTRS;    // attraction file, ATTRS.<area>
  std::string FSCHERR;   // school error file, SCHOOL<area>.ERR
  std::string FAT;       // area-type file, AT<area>_<year>.DAT
};

// The run control file holds seven records per alternative. Records 1-6 of the next group: false
// when the file ends where a group is due; a file that ends inside the group is a read past the
// end.
bool read_alternative(InputFile& ctl, Alternative& alt);
// Record 7, the separator: two blanks when another alternative follows, "99" after the last one.
std::string read_separator(InputFile& ctl);

// The name a file is opened under: the 12-character text without its trailing blanks.
std::string file_name(const std::string& field);

// The fourteen file names of the alternative with these codes.
AltFiles alternative_files(const std::string& AREA, const std::string& YRALT);

// Checks the alternative, reads the scenario from PROFILE.MAS and builds the file names.
void INOUT65(State& s);

}  // namespace mirab65
