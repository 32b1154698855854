// A text input file read line by line or one read operation at a time.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "record/layout.h"
#include "record/read.h"

namespace mirab65 {

// A line ends at LF; a CR just before the LF is dropped.
class InputFile {
 public:
  // Opens an existing file; a missing file is a diagnostic naming it.
  InputFile(const std::filesystem::path& dir, const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Next line as text; false at the end of the file.
  bool next_line(std::string& line);
  // The same without a copy: the view stays valid until the next read from this file.
  bool next_line(std::string_view& line);
  // One read operation: false when the file has no further line.
  bool read(const Layout& layout, Record& out);
  // A read where the end of the file is an error: diagnostic "read past the end".
  void read_required(const Layout& layout, Record& out);
  std::string read_line_required();
  // Starts reading again from the first line.
  void rewind();
  void close();

  const std::string& name() const { return name_; }
  long line_number() const { return line_; }
  // The line read last.
  Where where() const { return Where{name_, line_}; }
  // Runs `body` on the record read last: a subscript out of range or an overflow met there is
  // reported at that record.
  template <typename Body>
  void for_record(Body&& body) const {
    placing_at(where(), body);
  }
  [[noreturn]] void past_end() const;

 private:
  bool fill();
  std::string name_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::string spill_;  // a line that runs over the end of the buffer
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  long line_ = 0;
};

// Reads a control file of key records to its end. A key record holds its key in columns 2-9; the
// record after one with `key` (8 characters, blank-padded) is read with `value` and handed to
// `take`, so where a key is repeated the last value is taken last. A key record that ends the
// file is a read past the end. Other records are passed over.
void scan_keys(InputFile& in, std::string_view key, const Layout& value, const std::function<void(const Record&)>& take);

}  // namespace mirab65
