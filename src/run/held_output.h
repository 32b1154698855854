// Standard output held back while the input checker reads the inputs beside the run.
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

namespace mirab65 {

// Standard output held back while the input checker reads the inputs beside the run: what the
// run writes meanwhile is kept and let through once the checker's findings are on standard error,
// so that they come before the run's console as they would from a checker run first. `ready` is
// asked at each write whether that time has come (and lets it through itself when it has).
class HeldOutput : public std::streambuf {
 public:
  explicit HeldOutput(std::ostream& out) : out_(out) {}
  void on_write(std::function<void()> ready) { ready_ = std::move(ready); }
  // Writes what is held; from now on every write goes straight through.
  void release() {
    if (open_) return;
    open_ = true;
    out_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
    held_.clear();
    held_.shrink_to_fit();
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    if (!open_ && ready_) ready_();
    if (open_) out_.write(text, n);
    else held_.append(text, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    if (open_) out_.flush();
    return 0;
  }

 private:
  std::ostream& out_;
  std::string held_;
  bool open_ = false;
  std::function<void()> ready_;
};

}  // namespace mirab65
