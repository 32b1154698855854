// The file set of an alternative: checks of its codes and zone counts, the scenario from
// PROFILE.MAS, and the fourteen file names built from the area code and the year/alternative.
#include "control/control.h"
#include "record/input_file.h"
#include "record/text.h"
#include "model/state.h"

namespace mirab65 {

namespace {

// A file name field: 12 characters, blank-padded.
std::string name12(const std::string& s) { return pad(s, 12); }

}  // namespace

AltFiles alternative_files(const std::string& AREA, const std::string& YRALT) {
  AltFiles f;
  f.FZDATA1B = name12("ZDATA1B." + YRALT);
  f.FZDATA2 = name12("ZDATA2" + AREA + ".TEM");
  f.FZDATA3B = name12("ZDATA3B." + YRALT);
  f.FZDATA4B = name12("ZDATA4B." + YRALT);
  f.FSCHOOL = name12("SCHOOL." + YRALT);
  f.FSTP60 = name12("STP60" + AREA + ".SYN");
  f.FPBSCH = name12("PBSCH." + AREA);
  f.FA1DECK = name12("A1DECK." + AREA);
  f.FGEN = name12("GEN" + AREA + ".OUT");
  f.FGRATEB = name12("GRATEB" + AREA + ".SYN");
  f.FPRODS = name12("PRODS." + AREA);
  f.FATTRS = name12("ATTRS." + AREA);
  f.FSCHERR = name12("SCHOOL" + AREA + ".ERR");
  f.FAT = name12("AT" + AREA + "_" + YRALT.substr(0, 2) + ".DAT");
  return f;
}

void INOUT65(State& s) {
  const Alternative& a = s.alt;
  if (a.YRALT == "   ")
    s.con.stop({{"FILEIN AND FILEOUT INFO NOT FOUND FROM"}, {"FILE TRIVOK.CTL  --  CORRECT AND RERUN"}, {"ABNORMAL STOP"}});

  s.SCEN = "BASE    ";
  {
    InputFile profile(s.dir, "PROFILE.MAS");
    scan_keys(profile, "SCENARIO", layouts::scenario, [&](const Record& rec) { s.SCEN = rec.a(0, 8); });
  }

  if (a.ZONESI == 0 || a.ZONESA == 0 || a.ZONESI > a.ZONESA)
    s.con.stop({{"ZONESI AND ZONESA INFO PROBLEM FROM"},
                {"FILE TRIVOK.CTL  --  CORRECT AND RERUN"},
                {},
                {"POSSIBLE ERRORS --"},
                {"TRIVOK.CTL FILE NOT PRESENT"},
                {"ZONESI AND/OR ZONESA INFO NOT PRESENT"},
                {"ZONESI > ZONESA"},
                {},
                {},
                {"ABNORMAL STOP"}});

  s.files = alternative_files(a.AREA, a.YRALT);
}

}  // namespace mirab65
