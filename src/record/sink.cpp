// Line sinks: free-form lines of items, the console and output files.
#include "record/sink.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "base/errors.h"
#include "platform/platform.h"

namespace mirab65 {

// ---------------------------------------------------------------------------------------------
// Free-form lines

Item::Item(float v) {
  double x = v;
  double ax = std::fabs(x);
  char buf[64];
  std::to_chars_result res;
  // Seven significant digits in all: k of them stand left of the point and the rest right of it.
  // 123.456 has k = 3 and gives 123.4560; 0.5 has k = 0 and gives 0.5000000. Zero fails the test
  // and takes the exponent form, 0.000000E+00.
  if (ax >= 0.1 && ax < 1e7) {
    int k = ax < 1 ? 0 : static_cast<int>(std::to_string(static_cast<long long>(ax)).size());
    res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 7 - k);
  } else {
    res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 6);
  }
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  text_ = s.size() < 15 ? std::string(15 - s.size(), ' ') + s : s;
}

// Right-aligned in five columns: -12 gets two blanks in front. A longer number is kept whole and
// pushes later items to the right.
Item byte_item(int64_t v) {
  std::string s = std::to_string(v);
  return Item(Item::Raw{}, s.size() < 5 ? std::string(5 - s.size(), ' ') + s : s);
}

Item short_item(int64_t v) {
  std::string s = std::to_string(v);
  return Item(Item::Raw{}, s.size() < 7 ? std::string(7 - s.size(), ' ') + s : s);
}

std::string format_free(const FreeLine& items) {
  if (items.empty()) return std::string();
  std::string s = " ";
  for (const auto& it : items) s += it.text();
  return s;
}

void LineSink::write_values(const Layout& layout, std::span<const Value> values) {
  format_values(layout, values, scratch_, ends_);
  size_t start = 0;
  // The lines stand in scratch_ with no separator, so each end is also the next start. The view
  // points into scratch_, which the next write reuses, so line() must copy what it keeps.
  for (size_t end : ends_) {
    line(std::string_view(scratch_.data() + start, end - start));
    start = end;
  }
}

void LineSink::write(const Layout& layout, std::initializer_list<Value> values) {
  write_values(layout, std::span<const Value>(values.begin(), values.size()));
}

void LineSink::write(const Layout& layout, const std::vector<Value>& values) { write_values(layout, values); }

void LineSink::say(const FreeLine& items) { line(format_free(items)); }

void LineSink::stop(std::initializer_list<FreeLine> lines) {
  // Must come before the lines: only then does Console collect them all as the stop message
  // instead of keeping just the last.
  stopping();
  for (const auto& l : lines) say(l);
  throw FatalStop{};
}

void Console::line(std::string_view text) {
  os_ << text << '\n';
  if (stopping_) stop_lines_.emplace_back(text);
  else last_.assign(text);
}

void Console::stopping() {
  stopping_ = true;
  stop_lines_.clear();
}

std::vector<std::string> Console::stop_message() const {
  if (stopping_) return stop_lines_;
  return {last_};
}

void Console::flush() { os_.flush(); }

namespace {
constexpr size_t kOutputBuffer = size_t{1} << 16;
}

OutputFile::OutputFile(const std::filesystem::path& dir, const std::string& name) : name_(name) {
  file_ = platform::open_file(dir, name, "wb");
  if (!file_) throw Diagnostic(name + ": cannot create the file in " + dir.string());
  // Lines are gathered here and handed to the file in large pieces.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  buffer_.reserve(kOutputBuffer);
}

OutputFile::~OutputFile() {
  if (!file_) return;
  flush_buffer();
  std::fclose(file_);
}

void OutputFile::flush_buffer() {
  // A short write is only noted, and the buffer is emptied all the same. close() turns the note
  // into a Diagnostic; the destructor does not throw.
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

void OutputFile::line(std::string_view text) {
  if (!file_) throw std::logic_error(name_ + ": written after it was closed");
  buffer_.append(text);
  buffer_.append("\r\n", 2);
  // Tested once the whole line is in, so a line is not split between two flushes and the buffer
  // can pass 65536 bytes by part of a line.
  if (buffer_.size() >= kOutputBuffer) flush_buffer();
}

void OutputFile::close() {
  if (!file_) return;
  flush_buffer();
  bool bad = failed_ || std::ferror(file_) != 0;
  bad |= std::fclose(file_) != 0;
  // Cleared before the throw, so that the destructor or a second close() finds nothing left to do.
  file_ = nullptr;
  if (bad) throw Diagnostic(name_ + ": the file could not be written completely");
}

}  // namespace mirab65
