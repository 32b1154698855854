// The files of one alternative for today's tools.
#include "export.h"

#include "state.h"

namespace mirab65::exports {

AlternativeResults collect(const State& s) {
  AlternativeResults r;
  r.area = s.alt.AREA;
  r.yralt = s.alt.YRALT;
  r.zonesi = s.alt.ZONESI;
  r.zonesa = s.alt.ZONESA;
  return r;
}

void write_alternative(const State&, const AlternativeResults&, const std::filesystem::path&, std::vector<std::string>&) {}

}  // namespace mirab65::exports
