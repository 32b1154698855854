// Fratar balancing: a zone's seed tables (autos by workers, autos by persons, for each children
// class) fitted to the target shares by averaged row and column adjustments.
#include <cstring>

#include "stratify/stratify.h"

namespace mirab65 {

namespace {
constexpr int kIterations = 4;
constexpr float kEmptySum = 9.0E25f;  // stands for a zero sum: its cells are zero and stay zero
}  // namespace

namespace {

// Four floats side by side (a vector type of the compiler): the same operations on each, in the
// order written.
using Floats4 = float __attribute__((vector_size(16)));

Floats4 load(const std::array<float, 4>& v) {
  Floats4 out;
  std::memcpy(&out, v.data(), sizeof out);
  return out;
}

using Ints4 = int __attribute__((vector_size(16)));

// The sums with each zero (or -0) replaced by kEmptySum.
Floats4 nonzero(Floats4 sums) {
  const Ints4 zero = sums == Floats4{0.0f, 0.0f, 0.0f, 0.0f};  // all bits set where zero
  const Floats4 empty = {kEmptySum, kEmptySum, kEmptySum, kEmptySum};
  Ints4 bits, empty_bits;
  std::memcpy(&bits, &sums, sizeof bits);
  std::memcpy(&empty_bits, &empty, sizeof empty_bits);
  bits = (bits & ~zero) | (empty_bits & zero);
  std::memcpy(&sums, &bits, sizeof sums);
  return sums;
}

}  // namespace

void FRAT(Matrix4& M, const std::array<float, 4>& R, const std::array<float, 4>& C) {
  // Rows of the table; each step works on a whole row at once.
  Floats4 row[4] = {load(M[0]), load(M[1]), load(M[2]), load(M[3])};
  const Floats4 c = load(C);
  for (int it = 0; it < kIterations; ++it) {
    Floats4 column[4];
    for (int j = 0; j < 4; ++j) column[j] = Floats4{row[0][j], row[1][j], row[2][j], row[3][j]};
    // Row sums (one per row) and column sums (one per column), each added left to right.
    const Floats4 RS = nonzero(column[0] + column[1] + column[2] + column[3]);
    const Floats4 CS = nonzero(row[0] + row[1] + row[2] + row[3]);
    for (int a = 0; a < 4; ++a) row[a] = 0.5f * (R[a] * row[a] / RS[a] + row[a] * c / CS);
  }
  for (int a = 0; a < 4; ++a) std::memcpy(M[a].data(), &row[a], sizeof row[a]);
}

namespace {

// Balances one seed table and writes it back rescaled to a total of 100. `cell(a, col)` is the
// seed cell of row a and column col; `columns` of them are laid out, the rest stay 0.
template <typename Cell>
void balance(Cell cell, int columns, const std::array<float, 4>& R, const std::array<float, 4>& C) {
  Matrix4 M{};
  for (int a = 0; a < 4; ++a)
    for (int j = 0; j < columns; ++j) M[a][j] = cell(a, j);
  FRAT(M, R, C);
  float S = 0;
  for (int a = 0; a < 4; ++a)
    for (int j = 0; j < 4; ++j) S += M[a][j];
  if (S == 0.0f) S = 1.0f;
  for (int a = 0; a < 4; ++a)
    for (int j = 0; j < columns; ++j) cell(a, j) = M[a][j] * 100.0f / S;
}

}  // namespace

void PREFRAT(Table<float, 2>& SEEDW, Table<float, 2>& SEEDP, const Shares& sh) {
  for (int k = 0; k <= 1; ++k) {
    std::array<float, 4> R = {sh.VSHR(0, k), sh.VSHR(1, k), sh.VSHR(2, k), sh.VSHR(3, k)};
    std::array<float, 4> C = {sh.WSHR(0, k), sh.WSHR(1, k), sh.WSHR(2, k), 0.0f};
    balance([&](int a, int w) -> float& { return SEEDW(3 * a + w + 1, k); }, 3, R, C);
  }
  for (int k = 0; k <= 1; ++k) {
    std::array<float, 4> R = {sh.VSHR(0, k), sh.VSHR(1, k), sh.VSHR(2, k), sh.VSHR(3, k)};
    std::array<float, 4> C = {sh.PSHR(1, k), sh.PSHR(2, k), sh.PSHR(3, k), sh.PSHR(4, k)};
    balance([&](int a, int p) -> float& { return SEEDP(4 * a + p + 1, k); }, 4, R, C);
  }
}

}  // namespace mirab65
