// The auto deck: for every internal zone and external station, the shares of its household trips
// made by households with no, one, and two or more autos, with a few zone codes.
#include "input/input.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/sink.h"
#include "reports/reports.h"
#include "model/state.h"

namespace mirab65 {

namespace {

const Layout kAutoShares("I7,6F8.2");
const Layout kDeck("I6,3I5,3X,3I4,3X,3I4,I4");

// Shares as whole percents: the first two rounded half up, the third the remainder (0 when the
// share itself is below 0.001).
void whole_shares(float s0, float s1, float s2, int (&out)[3]) {
  out[0] = whole(s0 + 0.5f, "an auto share");
  out[1] = whole(s1 + 0.5f, "an auto share");
  out[2] = s2 < 0.001f ? 0 : whole(100.0 - out[0] - out[1], "an auto share");
}

void write_record(LineSink& deck, const DeckRecord& r) {
  deck.write(kDeck, {r.zone, r.KTERM, r.PPK, r.POPK, r.hbw[0], r.hbw[1], r.hbw[2], r.other[0], r.other[1], r.other[2],
                     r.EXURB});
}

}  // namespace

void A1DECK65(State& s) {
  const ZoneTables& z = s.zones;
  InputFile autotem(s.dir, "AUTO.TEM");
  OutputFile deck(s.dir, file_name(s.files.FA1DECK));
  StationFile stations(s.dir, file_name(s.files.FZDATA4B));

  s.reports.DECK.clear();
  Record rec;
  for (int i = 1; i <= s.alt.ZONESI; ++i) {
    if (!autotem.read(kAutoShares, rec)) break;  // a short file ends the internal zones
    autotem.for_record([&] {
      const int Z = rec.i(0);
      int A[3], B[3];
      whole_shares(rec.f(1), rec.f(2), rec.f(3), A);
      whole_shares(rec.f(4), rec.f(5), rec.f(6), B);
      const DeckRecord r{Z, z.KTERM(Z), z.PPK(i), z.POPK(i), {A[0], A[1], A[2]}, {B[0], B[1], B[2]}, z.EXURB(i), false};
      write_record(deck, r);
      s.reports.DECK.push_back(r);
    });
  }

  while (stations.next()) {
    const StationFile::DeckShares d = stations.deck_shares();
    const DeckRecord r{d.zone, 0, 0, 0, {d.hbw[0], d.hbw[1], d.hbw[2]}, {d.other[0], d.other[1], d.other[2]}, 0, true};
    write_record(deck, r);
    s.reports.DECK.push_back(r);
  }

  autotem.close();
  platform::remove_file(s.dir, "AUTO.TEM");
  deck.close();
}

}  // namespace mirab65
