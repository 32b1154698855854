// Input files read line by line, with the line ends of either system, and one read operation
// at a time.
#include "record/input_file.h"

#include <cstring>

#include "platform/platform.h"

namespace mirab65 {

InputFile::InputFile(const std::filesystem::path& dir, const std::string& name) : name_(name), buffer_(1 << 16) {
  file_ = platform::open_file(dir, name, "rb");
  if (!file_) throw Diagnostic(name, 0, "file not found (it must exist in " + dir.string() + ")");
}

InputFile::~InputFile() {
  if (file_) std::fclose(file_);
}

// Called once pos_ has reached end_. It overwrites the buffer, which is what ends the life of a
// view handed out earlier. An empty read sets eof_, so later calls return false without touching
// the file until rewind() clears it.
bool InputFile::fill() {
  if (eof_) return false;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  pos_ = 0;
  if (end_ == 0) {
    if (std::ferror(file_)) throw Diagnostic(name_, 0, "read error after line " + std::to_string(line_));
    eof_ = true;
    return false;
  }
  return true;
}

bool InputFile::next_line(std::string& line) {
  line.clear();
  // Set once a byte has been found: a file ending in a lone CR still gives a final empty line,
  // while one ending in LF gives no extra line.
  bool any = false;
  for (;;) {
    if (pos_ >= end_ && !fill()) break;
    any = true;
    const char* start = buffer_.data() + pos_;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    if (nl) {
      line.append(start, static_cast<size_t>(nl - start));
      pos_ = static_cast<size_t>(nl - buffer_.data()) + 1;
      // Tested on the assembled line, because the CR may have been the last byte of the previous
      // block and the LF the first of this one.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ++line_;
      return true;
    }
    line.append(start, static_cast<size_t>(buffer_.data() + end_ - start));
    pos_ = end_;
  }
  if (!any) return false;
  // The last line of a file that does not end with a line end.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++line_;
  return true;
}

bool InputFile::next_line(std::string_view& line) {
  if (pos_ >= end_ && !fill()) return false;
  const char* start = buffer_.data() + pos_;
  const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
  if (!nl) {
    // The line runs over the end of the buffer: assembled in a string of its own.
    if (!next_line(spill_)) return false;
    line = spill_;
    return true;
  }
  size_t len = static_cast<size_t>(nl - start);
  // Steps past the LF before len loses its CR; the other way round the next line would start at
  // the LF.
  pos_ += len + 1;
  if (len > 0 && start[len - 1] == '\r') --len;
  ++line_;
  line = std::string_view(start, len);
  return true;
}

bool InputFile::read(const Layout& layout, Record& out) {
  if (layout.slash_count() == 0) {
    std::string_view line;
    if (!next_line(line)) return false;
    parse_record(layout, line, out, where());
    return true;
  }
  std::vector<std::string> texts(1);
  if (!next_line(texts[0])) return false;
  // Taken after the first line, since the parser itself adds the offset of each later line.
  Where start = where();
  for (const auto& it : layout.items()) {
    if (it.kind == Layout::Kind::Slash) {
      texts.emplace_back();
      if (!next_line(texts.back())) return false;
    }
  }
  // Made only when all lines are in: growth of texts can move short strings and leave earlier
  // views dangling.
  std::vector<std::string_view> views(texts.begin(), texts.end());
  parse_record(layout, views, out, start);
  return true;
}

void InputFile::read_required(const Layout& layout, Record& out) {
  if (!read(layout, out)) past_end();
}

std::string InputFile::read_line_required() {
  std::string line;
  if (!next_line(line)) past_end();
  return line;
}

void InputFile::past_end() const {
  fail_at(Where{name_, line_ + 1}, "read past the end of the file (it has " + std::to_string(line_) + " lines)");
}

void InputFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void InputFile::rewind() {
  std::rewind(file_);
  std::clearerr(file_);
  pos_ = end_ = 0;
  eof_ = false;
  line_ = 0;
}
namespace {
const Layout kKey("1X,A8");
}

void scan_keys(InputFile& in, std::string_view key, const Layout& value, const std::function<void(const Record&)>& take) {
  Record rec;
  // A record read as a value is not tested as a key; the search goes on with the one after it.
  while (in.read(kKey, rec)) {
    if (rec.a(0) != key) continue;
    in.read_required(value, rec);
    take(rec);
  }
}

}  // namespace mirab65
