// Where lines go: the console (LF line ends) and output files (CR LF), written by a layout or
// as free-form lines of items.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "record/layout.h"
#include "record/write.h"

namespace mirab65 {

// One item of a free-form line.
class Item {
 public:
  Item(const char* s) : text_(s) {}
  Item(std::string_view s) : text_(s) {}
  Item(const std::string& s) : text_(s) {}
  // A 32-bit integer: right-aligned in 12 columns.
  Item(int v) : text_(format_int(v, 12)) {}
  Item(long v) : text_(format_int(v, 12)) {}
  Item(long long v) : text_(format_int(v, 12)) {}
  // A single-precision real: right-aligned in 15 columns.
  Item(float v);
  const std::string& text() const { return text_; }

 private:
  friend Item byte_item(int64_t v);
  friend Item short_item(int64_t v);
  struct Raw {};
  Item(Raw, std::string s) : text_(std::move(s)) {}
  std::string text_;
};
// Integers that the model holds as 8-bit (5 columns) and 16-bit (7 columns) values.
Item byte_item(int64_t v);
Item short_item(int64_t v);

using FreeLine = std::vector<Item>;
std::string format_free(const FreeLine& items);

// A destination of lines.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void line(std::string_view text) = 0;

  void write(const Layout& layout, std::initializer_list<Value> values);
  void write(const Layout& layout, const std::vector<Value>& values);
  // A free-form line; no items gives an empty line.
  void say(const FreeLine& items = {});
  void blank(int n = 1) {
    for (int k = 0; k < n; ++k) line("");
  }
  // Writes the message lines and ends the run with a fatal stop.
  [[noreturn]] void stop(std::initializer_list<FreeLine> lines);

 protected:
  // Called by `stop` before it writes the message lines.
  virtual void stopping() {}

 private:
  void write_values(const Layout& layout, std::span<const Value> values);
  std::string scratch_;        // the lines being formatted
  std::vector<size_t> ends_;   // where each of them ends
};

// Standard output; lines end with LF.
class Console : public LineSink {
 public:
  explicit Console(std::ostream& os) : os_(os) {}
  void line(std::string_view text) override;
  void flush();
  // The message of the fatal stop that ended the run, as written: the lines `stop` wrote, or,
  // where a stop was raised after a line written otherwise, that last line.
  std::vector<std::string> stop_message() const;

 protected:
  void stopping() override;

 private:
  std::ostream& os_;
  bool stopping_ = false;
  std::vector<std::string> stop_lines_;
  std::string last_;  // the last line written before any stop
};

// An output file; replaces any file of the same name. Lines end with CR LF.
class OutputFile : public LineSink {
 public:
  OutputFile(const std::filesystem::path& dir, const std::string& name);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void line(std::string_view text) override;
  void close();
  const std::string& name() const { return name_; }

 private:
  void flush_buffer();
  std::string name_;
  std::FILE* file_ = nullptr;
  std::string buffer_;  // lines not yet handed to the file
  bool failed_ = false;
};

}  // namespace mirab65
