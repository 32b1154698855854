// mkregion's random numbers and fixed-column fields and files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mkregion {

// ---------------------------------------------------------------------------------------------
// Random numbers: splitmix64, the same sequence on every platform.

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  uint64_t next() {
    // The step is odd, so the state passes through all 2^64 values before it repeats; the lines
    // below only mix a copy of it.
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the result
  // can be 0 but never 1.
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // An integer in lo..hi.
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
  // Uses one draw whatever p is, so changing a probability does not shift the draws that follow.
  bool chance(double p) { return uniform() < p; }

 private:
  uint64_t s_;
};

// ---------------------------------------------------------------------------------------------
// Fixed-column fields. A value that does not fit its field is a fault of this program.

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "mkregion: %s\n", what.c_str());
  // exit does not unwind the stack, so a TextFile held in a local variable is not written after a
  // failure.
  std::exit(2);
}

// Right-justified: -42 with w = 5 appends two blanks and "-42"; with w = 2 it ends the program.
inline void I(std::string& out, int w, long long v) {
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  // Negating as unsigned keeps the most negative value well defined.
  unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  int len = static_cast<int>(end - p);
  if (len > w) fail("value " + std::to_string(v) + " does not fit I" + std::to_string(w));
  out.append(static_cast<size_t>(w - len), ' ');
  out.append(p, static_cast<size_t>(len));
}

inline void F(std::string& out, int w, int d, double v) {
  char buf[64];
  int len = std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  // The width given to snprintf is only a minimum, so a longer result shows overflow: 1234.56 as
  // F6.2 needs 7 columns and fails.
  if (len != w) fail("value " + std::string(buf) + " does not fit F" + std::to_string(w) + "." + std::to_string(d));
  out.append(buf, static_cast<size_t>(len));
}

inline void A(std::string& out, int w, std::string_view text) {
  if (text.size() > static_cast<size_t>(w)) text = text.substr(0, static_cast<size_t>(w));
  out.append(text);
  out.append(static_cast<size_t>(w) - text.size(), ' ');
}

// A text file written in one piece; lines end with LF, trailing blanks dropped.
class TextFile {
 public:
  TextFile(const std::filesystem::path& dir, const std::string& name) : path_(dir / name) {}
  // Nothing reaches the disk before this point; binary mode keeps LF from being translated.
  ~TextFile() {
    std::FILE* f = std::fopen(path_.string().c_str(), "wb");
    if (!f) fail("cannot create " + path_.string());
    // fclose is checked too, since buffered data may fail only when flushed.
    if (std::fwrite(text_.data(), 1, text_.size(), f) != text_.size() || std::fclose(f) != 0)
      fail("cannot write " + path_.string());
  }
  void line(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    text_.append(s);
    text_ += '\n';
  }
  void reserve(size_t n) { text_.reserve(n); }

 private:
  std::filesystem::path path_;
  std::string text_;
};

}  // namespace mkregion
