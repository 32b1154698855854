// A CSV file written row by row into one buffer, handed to the file in large pieces: fields
// separated by commas, no padding, whole numbers as integers, single-precision values as the
// shortest text that reads back to the same float, lines ending with CR LF. The file's size and
// SHA-256 are taken from the buffer as it is handed over, so the file is never read back.
#pragma once

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "export/export.h"
#include "export/sha256.h"
#include "platform/platform.h"

namespace mirab65::exports {

// Appends the shortest text that reads back to the same float.
inline void append_float(std::string& out, float v) {
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

class CsvFile {
 public:
  CsvFile(const std::filesystem::path& dir, const std::string& name) : dir_(dir), name_(name) {
    file_ = platform::open_file(dir, name, "wb");
    if (!file_) throw Diagnostic(name + ": cannot create the file in " + dir.string());
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buffer_.reserve(2 * kFlushAt + 4096);
  }
  ~CsvFile() {
    if (file_) std::fclose(file_);
  }
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  CsvFile& operator<<(long long v) {
    separate();
    char text[24];
    buffer_.append(text, std::to_chars(text, text + sizeof text, v).ptr);
    return *this;
  }
  CsvFile& operator<<(int v) { return *this << static_cast<long long>(v); }
  // The shortest text that reads back to the same float.
  CsvFile& operator<<(float v) {
    separate();
    append_float(buffer_, v);
    return *this;
  }
  CsvFile& operator<<(std::string_view text) {
    separate();
    append_csv_field(buffer_, text);
    return *this;
  }
  CsvFile& operator<<(const char* text) { return *this << std::string_view(text); }
  // An empty field: no value.
  CsvFile& none() {
    separate();
    return *this;
  }
  // Fields made beforehand, joined by commas and quoted where they need it.
  CsvFile& fields(std::string_view joined) {
    separate();
    buffer_.append(joined);
    return *this;
  }
  // Whole rows made in place: `make(text)` appends them to the file's buffer `text`, after the
  // rows written so far.
  template <typename Make>
  void rows(const Make& make) {
    make(buffer_);
    if (buffer_.size() >= kFlushAt) flush(false);
  }
  void end_row() {
    buffer_.append("\r\n", 2);
    first_ = true;
    if (buffer_.size() >= kFlushAt) flush(false);
  }
  // Closes the file; returns its size and digest.
  FileDigest close() {
    flush(true);
    bool bad = failed_ || std::ferror(file_) != 0;
    bad |= std::fclose(file_) != 0;
    file_ = nullptr;
    if (bad) throw Diagnostic(name_ + ": the file could not be written completely in " + dir_.string());
    return FileDigest{bytes_, sha_.hex()};
  }

 private:
  // The file is written in whole pieces of this many bytes, each where the one before ended, and
  // the rest at the close: the system then keeps the file's pages in large blocks, which are
  // written and, once a later run replaces the file, freed at a fraction of the cost of small
  // pages.
  static constexpr size_t kFlushAt = size_t{1} << 18;
  void separate() {
    if (!first_) buffer_ += ',';
    first_ = false;
  }
  // Hands the buffer's whole pieces to the file, or `all` of it.
  void flush(bool all) {
    const size_t n = all ? buffer_.size() : buffer_.size() / kFlushAt * kFlushAt;
    if (n == 0) return;
    if (std::fwrite(buffer_.data(), 1, n, file_) != n) failed_ = true;
    sha_.add(buffer_.data(), n);
    bytes_ += n;
    buffer_.erase(0, n);
  }
  std::filesystem::path dir_;
  std::string name_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  bool first_ = true;
  bool failed_ = false;
  Sha256 sha_;
  std::uintmax_t bytes_ = 0;
};

// A purpose's code in lower case, as the CSV tables name it ("4tire").
inline std::string lower_code(int purpose) {
  std::string s(kPurposeCodes[static_cast<size_t>(purpose)]);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace mirab65::exports
