// HH.TEM records: written and read back bit for bit, so the production pass sees exactly the
// single-precision cells the stratification made.
#include <cstring>

#include "base/errors.h"
#include "platform/platform.h"
#include "model/state.h"
#include "stratify/stratify.h"

namespace mirab65 {

namespace {
// One record is the 4-byte zone number and 56 four-byte cells, 12 worker and 16 person cells for
// each of two children classes: 4 + 224 = 228 bytes, with no separators.
constexpr size_t kRecordBytes = sizeof(int32_t) + 56 * sizeof(float);
}

HhFile::HhFile(const std::filesystem::path& dir, Mode mode) {
  file_ = platform::open_file(dir, kName, mode == Mode::Write ? "wb" : "rb");
  if (!file_) {
    if (mode == Mode::Write) throw Diagnostic(std::string(kName) + ": cannot create the file in " + dir.string());
    throw Diagnostic(std::string(kName) + ": file not found (it must exist in " + dir.string() + ")");
  }
}

HhFile::~HhFile() {
  if (file_) std::fclose(file_);
}

// Flattens class by class, workers before persons: SEEDW(j, k) goes to 12k + j - 1 and SEEDP(j, k)
// to 24 + 16k + j - 1, so SEEDP(3, 1) lands at 42. held_cells must produce the same order.
void HhFile::write(int zone, const Table<float, 2>& SEEDW, const Table<float, 2>& SEEDP) {
  std::array<float, 56> cells;
  size_t n = 0;
  for (int k = 0; k <= 1; ++k)
    for (int j = 1; j <= kWorkerCells; ++j) cells[n++] = SEEDW(j, k);
  for (int k = 0; k <= 1; ++k)
    for (int j = 1; j <= kPersonCells; ++j) cells[n++] = SEEDP(j, k);
  write(zone, cells);
}

void HhFile::write(int zone, const std::array<float, 56>& cells) {
  unsigned char buf[kRecordBytes];
  int32_t z = zone;
  std::memcpy(buf, &z, sizeof z);
  std::memcpy(buf + sizeof z, cells.data(), sizeof(float) * 56);
  if (std::fwrite(buf, 1, sizeof buf, file_) != sizeof buf) throw Diagnostic(std::string(kName) + ": write error");
}

bool HhFile::read(int& zone, std::array<float, 56>& cells) {
  unsigned char buf[kRecordBytes];
  size_t n = std::fread(buf, 1, sizeof buf, file_);
  // Nothing read at a record boundary ends the file; a partial record throws below.
  if (n == 0) return false;
  if (n != sizeof buf) throw Diagnostic(std::string(kName) + ": the last record is incomplete");
  int32_t z;
  std::memcpy(&z, buf, sizeof z);
  zone = z;
  std::memcpy(cells.data(), buf + sizeof z, sizeof(float) * 56);
  return true;
}

void held_cells(const StratTables& st, int zone, std::array<float, 56>& cells) {
  // The zone's slabs hold cell (j, k) at 2 (j - 1) + k.
  const float* w = st.ZONEW.slab(zone);
  const float* p = st.ZONEP.slab(zone);
  size_t n = 0;
  // The slabs run k fastest, the record j fastest: worker cell (3, 1) moves from w[5] to
  // cells[14].
  for (size_t k = 0; k <= 1; ++k)
    for (size_t j = 0; j < size_t{kWorkerCells}; ++j) cells[n++] = w[2 * j + k];
  for (size_t k = 0; k <= 1; ++k)
    for (size_t j = 0; j < size_t{kPersonCells}; ++j) cells[n++] = p[2 * j + k];
}

void write_held_cells(const State& s) {
  if (!s.work.cells_held) return;
  HhFile hh(s.dir, HhFile::Mode::Write);
  std::array<float, 56> cells;
  // cells_written is the last zone finished, so a run stopped midway writes just the zones before
  // the stop.
  for (int zone = 1; zone <= s.work.cells_written; ++zone) {
    held_cells(s.strat, zone, cells);
    hh.write(zone, cells);
  }
  // Closed explicitly because the destructor ignores fclose's result, and buffered data may fail
  // only there.
  hh.close();
}

void HhFile::close() {
  if (!file_) return;
  bool bad = std::fclose(file_) != 0;
  // Cleared before the throw, so the destructor does not close the stream twice.
  file_ = nullptr;
  if (bad) throw Diagnostic(std::string(kName) + ": the file could not be written completely");
}

}  // namespace mirab65
