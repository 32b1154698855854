// The alternative in hand: its codes and zone counts from the run control file, and its file set.
#pragma once

#include <string>

#include "record/text.h"

namespace mirab65 {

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

// The name a file is opened under: the 12-character text without its trailing blanks.
inline std::string file_name(const std::string& field) { return std::string(trim_right(field)); }

}  // namespace mirab65
