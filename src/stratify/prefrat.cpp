// Fratar balancing: a zone's seed tables (autos by workers, autos by persons, for each children
// class) fitted to the target shares by averaged row and column adjustments.
#include "stratify/stratify.h"

namespace mirab65 {

namespace {
constexpr int kIterations = 4;
constexpr float kEmptySum = 9.0E25f;  // stands for a zero sum: its cells are zero and stay zero
}  // namespace

void FRAT(Matrix4& M, const std::array<float, 4>& R, const std::array<float, 4>& C) {
  for (int it = 0; it < kIterations; ++it) {
    float RS[4], CS[4];
    for (int a = 0; a < 4; ++a) {
      RS[a] = M[a][0] + M[a][1] + M[a][2] + M[a][3];
      if (RS[a] == 0.0f) RS[a] = kEmptySum;
    }
    for (int j = 0; j < 4; ++j) {
      CS[j] = M[0][j] + M[1][j] + M[2][j] + M[3][j];
      if (CS[j] == 0.0f) CS[j] = kEmptySum;
    }
    for (int a = 0; a < 4; ++a)
      for (int j = 0; j < 4; ++j) M[a][j] = 0.5f * (R[a] * M[a][j] / RS[a] + M[a][j] * C[j] / CS[j]);
  }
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
