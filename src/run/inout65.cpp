// The file set of an alternative: checks of its codes and zone counts, the scenario from
// PROFILE.MAS, and the fourteen file names built from the area code and the year/alternative.
#include "run.h"

namespace mirab65 {

namespace {

const Layout kKey("1X,A8");
const Layout kScenario("A8");

// A file name field: 12 characters, blank-padded.
std::string name12(const std::string& s) { return pad(s, 12); }

}  // namespace

std::string file_name(const std::string& field) { return std::string(trim_right(field)); }

void INOUT65(State& s) {
  const Alternative& a = s.alt;
  if (a.YRALT == "   ")
    s.con.stop({{"FILEIN AND FILEOUT INFO NOT FOUND FROM"}, {"FILE TRIVOK.CTL  --  CORRECT AND RERUN"}, {"ABNORMAL STOP"}});

  s.SCEN = "BASE    ";
  {
    InputFile profile(s.dir, "PROFILE.MAS");
    Record rec;
    while (profile.read(kKey, rec)) {
      if (rec.a(0, 8) == "SCENARIO") {
        profile.read_required(kScenario, rec);
        s.SCEN = rec.a(0, 8);
      }
    }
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

  AltFiles& f = s.files;
  f.FZDATA1B = name12("ZDATA1B." + a.YRALT);
  f.FZDATA2 = name12("ZDATA2" + a.AREA + ".TEM");
  f.FZDATA3B = name12("ZDATA3B." + a.YRALT);
  f.FZDATA4B = name12("ZDATA4B." + a.YRALT);
  f.FSCHOOL = name12("SCHOOL." + a.YRALT);
  f.FSTP60 = name12("STP60" + a.AREA + ".SYN");
  f.FPBSCH = name12("PBSCH." + a.AREA);
  f.FA1DECK = name12("A1DECK." + a.AREA);
  f.FGEN = name12("GEN" + a.AREA + ".OUT");
  f.FGRATEB = name12("GRATEB" + a.AREA + ".SYN");
  f.FPRODS = name12("PRODS." + a.AREA);
  f.FATTRS = name12("ATTRS." + a.AREA);
  f.FSCHERR = name12("SCHOOL" + a.AREA + ".ERR");
  f.FAT = name12("AT" + a.AREA + "_" + a.YRALT.substr(0, 2) + ".DAT");
}

}  // namespace mirab65
