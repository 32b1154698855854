// The checked table: a fixed-size array with a name and declared bounds per subscript. Every
// access is checked; a subscript outside its bounds ends the run with a diagnostic naming the
// table, the subscript, its value and the bound it passed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "platform/platform.h"

namespace mirab65 {

struct Bounds {
  int lo, hi;
};

[[noreturn]] void subscript_error(const char* table, int which, int rank, long value, const Bounds& b);

// Memory of a table, taken zeroed from the system: a table whose cells start at zero is not
// written when it is made, so the pages of a large table that a run never uses cost nothing.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  // Large tables take fresh pages, which need no clearing; the others the C library's.
  static constexpr size_t kFreshFrom = size_t{64} << 10;
  T* allocate(size_t n) {
    if (n >= kFreshFrom / sizeof(T) && n <= SIZE_MAX / sizeof(T))
      if (void* fresh = platform::fresh_zeroed_block(n * sizeof(T))) return static_cast<T*>(fresh);
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    if (n >= kFreshFrom / sizeof(T) && platform::release_fresh_block(p, n * sizeof(T))) return;
    std::free(p);
  }
  // A value-initialised scalar, or array of scalars, is all zero bits, which the memory already
  // holds.
  template <typename U>
  void construct(U* p) {
    if constexpr (!(std::is_scalar_v<U> || (std::is_trivially_default_constructible_v<U> && std::is_trivially_copyable_v<U>)))
      ::new (static_cast<void*>(p)) U();
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const {
    return true;
  }
};

template <typename T, int Rank>
class Table {
 public:
  Table(const char* name, std::array<Bounds, Rank> bounds, T init = T()) : name_(name), bounds_(bounds) {
    size_t n = 1;
    for (int d = Rank - 1; d >= 0; --d) {
      stride_[d] = n;
      span_[d] = static_cast<unsigned long>(bounds_[d].hi - bounds_[d].lo);
      n *= static_cast<size_t>(bounds_[d].hi - bounds_[d].lo + 1);
    }
    if constexpr (std::is_scalar_v<T>) {
      const T zero{};
      if (std::memcmp(&init, &zero, sizeof(T)) == 0) {
        data_.resize(n);  // zeroed memory: nothing written
        return;
      }
    }
    data_.assign(n, init);
  }

  template <typename... I>
  T& operator()(I... idx) {
    return data_[offset(idx...)];
  }
  template <typename... I>
  const T& operator()(I... idx) const {
    return data_[offset(idx...)];
  }

  // The cells whose first subscript is i, in storage order (the last subscript runs fastest):
  // slab_size() cells, checked once for the whole slab.
  T* slab(int i) { return data_.data() + slab_offset(i); }
  const T* slab(int i) const { return data_.data() + slab_offset(i); }
  size_t slab_size() const { return stride_[0]; }
  // Every cell, in storage order.
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  size_t size() const { return data_.size(); }

  void fill(const T& v) { std::fill(data_.begin(), data_.end(), v); }
  const char* name() const { return name_; }
  const Bounds& bounds(int d) const { return bounds_[d]; }

 private:
  template <typename... I>
  size_t offset(I... idx) const {
    static_assert(sizeof...(I) == Rank, "wrong number of subscripts");
    const long subs[] = {static_cast<long>(idx)...};
    size_t off = 0;
    for (int d = 0; d < Rank; ++d) {
      const Bounds& b = bounds_[d];
      // One unsigned comparison tests both bounds: a subscript below lo wraps round to a large value.
      const unsigned long from_lo = static_cast<unsigned long>(subs[d]) - static_cast<unsigned long>(b.lo);
      if (from_lo > span_[d]) [[unlikely]]
        subscript_error(name_, d + 1, Rank, subs[d], b);
      // The last subscript runs along consecutive cells.
      off += d == Rank - 1 ? static_cast<size_t>(from_lo) : static_cast<size_t>(from_lo) * stride_[d];
    }
    return off;
  }

  size_t slab_offset(int i) const {
    const unsigned long from_lo = static_cast<unsigned long>(static_cast<long>(i)) - static_cast<unsigned long>(bounds_[0].lo);
    if (from_lo > span_[0]) [[unlikely]]
      subscript_error(name_, 1, Rank, i, bounds_[0]);
    return static_cast<size_t>(from_lo) * stride_[0];
  }

  const char* name_;
  std::array<Bounds, Rank> bounds_;
  std::array<size_t, Rank> stride_{};
  std::array<unsigned long, Rank> span_{};  // hi - lo of each subscript
  std::vector<T, ZeroedAllocator<T>> data_;
};

inline void subscript_error(const char* table, int which, int rank, long value, const Bounds& b) {
  std::string where = rank > 1 ? "subscript " + std::to_string(which) + " of " : "the subscript of ";
  std::string side = value < b.lo ? "below its lower bound " + std::to_string(b.lo) : "above its upper bound " + std::to_string(b.hi);
  throw Diagnostic("subscript out of range: " + where + "table " + table + " is " + std::to_string(value) + ", " + side,
                   false);
}

}  // namespace mirab65

namespace mirab65 {

// Adds to a 32-bit integer total; a total that no longer fits ends the run with a diagnostic
// rather than wrapping.
inline void add_int(int& total, long long v, const char* what) {
  long long sum = static_cast<long long>(total) + v;
  if (sum > 2147483647LL || sum < -2147483648LL)
    throw Diagnostic(std::string("the total ") + what + " exceeds the range of a 32-bit integer", false);
  total = static_cast<int>(sum);
}

// A real value made whole by dropping its fraction; a value outside the 32-bit range ends the
// run with a diagnostic.
inline int whole(double v, const char* what) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) {
    char value[32];
    std::snprintf(value, sizeof value, "%.9g", v);
    throw Diagnostic(std::string(what) + " (" + value + ") exceeds the range of a 32-bit integer", false);
  }
  return static_cast<int>(v);
}

}  // namespace mirab65
