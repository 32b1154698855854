// The layout notation: a layout's text parsed once into its items, repeat counts expanded.
#include "record/layout.h"

#include <atomic>
#include <cctype>
#include <stdexcept>

namespace mirab65 {

namespace {

// Recursive descent: list() reads items up to a ')' or the end, and item() reads one, calling
// list() again for a group. Both return flat vectors, so 2(I6,12I3) comes out as 26 items with no
// trace of the group. pos_ is the read position they share.
class LayoutParser {
 public:
  explicit LayoutParser(std::string_view s) : s_(s) {}

  std::vector<Layout::Item> parse() {
    auto items = list();
    skip_blanks();
    // list() stops quietly at a ')' or at text not joined by a comma, so the rest is refused here,
    // as in "I6)" or "I6 I3".
    if (pos_ != s_.size()) fail("unexpected character");
    return items;
  }

 private:
  std::vector<Layout::Item> list() {
    std::vector<Layout::Item> out;
    for (;;) {
      skip_blanks();
      if (pos_ >= s_.size() || s_[pos_] == ')') break;
      auto part = item();
      out.insert(out.end(), part.begin(), part.end());
      skip_blanks();
      if (pos_ < s_.size() && s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      // A slash also separates items without a comma.
      if (pos_ < s_.size() && s_[pos_] == '/') continue;
      if (!out.empty() && out.back().kind == Layout::Kind::Slash) continue;
      break;
    }
    return out;
  }

  std::vector<Layout::Item> item() {
    skip_blanks();
    if (pos_ >= s_.size()) fail("item expected");
    char c = s_[pos_];
    if (c == '/') {
      ++pos_;
      return {Layout::Item{Layout::Kind::Slash}};
    }
    if (c == '\'') return {literal()};
    int count = 1;
    bool has_count = false;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      count = number();
      has_count = true;
      skip_blanks();
    }
    if (pos_ >= s_.size()) fail("descriptor expected");
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_])));
    std::vector<Layout::Item> one;
    if (c == '(') {
      ++pos_;
      one = list();
      skip_blanks();
      if (pos_ >= s_.size() || s_[pos_] != ')') fail("')' expected");
      ++pos_;
    } else if (c == 'X') {
      ++pos_;
      // nX is one skip of n columns.
      return {Layout::Item{Layout::Kind::Skip, has_count ? count : 1}};
    } else if (c == 'I' || c == 'A') {
      ++pos_;
      int w = number();
      one = {Layout::Item{c == 'I' ? Layout::Kind::Int : Layout::Kind::Text, w}};
    } else if (c == 'F') {
      ++pos_;
      int w = number();
      skip_blanks();
      if (pos_ >= s_.size() || s_[pos_] != '.') fail("'.' expected in F descriptor");
      ++pos_;
      int d = number();
      one = {Layout::Item{Layout::Kind::Real, w, d}};
    } else {
      fail("unknown descriptor");
    }
    std::vector<Layout::Item> out;
    // A group is repeated whole and in order: 2(I3,A4) gives I3, A4, I3, A4. A count of 0 gives
    // nothing.
    for (int k = 0; k < count; ++k) out.insert(out.end(), one.begin(), one.end());
    return out;
  }

  Layout::Item literal() {
    ++pos_;  // opening quote
    std::string text;
    for (;;) {
      if (pos_ >= s_.size()) fail("unterminated literal");
      char c = s_[pos_++];
      if (c == '\'') {
        // A doubled quote stands for one quote: 'it''s' gives the four characters it's.
        if (pos_ < s_.size() && s_[pos_] == '\'') {
          text += '\'';
          ++pos_;
          continue;
        }
        break;
      }
      text += c;
    }
    Layout::Item it{Layout::Kind::Literal, static_cast<int>(text.size())};
    it.literal = std::move(text);
    return it;
  }

  int number() {
    skip_blanks();
    if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) fail("number expected");
    int v = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) v = v * 10 + (s_[pos_++] - '0');
    return v;
  }

  void skip_blanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }

  [[noreturn]] void fail(const char* what) {
    throw std::logic_error("layout '" + std::string(s_) + "' at position " + std::to_string(pos_) + ": " + what);
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

Layout::Layout(std::string_view notation) : notation_(notation), items_(LayoutParser(notation).parse()) {
  static std::atomic<uint64_t> next_id{1};
  // Ids start at 1 because a Record uses 0 for no layout. The counter is atomic so that layouts
  // made in different threads get distinct ids; a Record with a matching id keeps its field tables
  // as they are.
  id_ = next_id++;
  for (const auto& it : items_) {
    if (it.kind == Kind::Slash) ++slashes_;
    if (!is_value(it.kind)) continue;
    ++values_;
    value_kinds_.push_back(it.kind);
    size_t& count = it.kind == Kind::Int ? ints_ : it.kind == Kind::Real ? reals_ : texts_;
    // Each kind counts on its own: for I6,A8,I3 the slots are 0, 0 and 1.
    value_slots_.push_back(static_cast<uint32_t>(count++));
  }
  // The compiled form: the text of a write of every value as the writer makes it, and the place
  // of every field in it and in the lines a read takes.
  size_t pending = 0;  // blanks of skips, written only when a character follows them
  uint32_t line = 0;
  size_t column = 0;
  line_reach_.assign(1, 0);
  for (const auto& it : items_) {
    const auto width = static_cast<size_t>(it.width);
    switch (it.kind) {
      case Kind::Int:
      case Kind::Real:
      case Kind::Text: {
        // Noted before the pending blanks and the field are added, so a write that stops short of
        // this value ends without either. For I6,3X,'ab',F4.1/I3 the ends are 0, 11, 15 and 18,
        // with 0, 0, 1 and 1 line ends before them.
        written_end_.push_back(blank_text_.size());
        written_lines_.push_back(line_ends_.size());
        blank_text_.append(pending + width, ' ');
        pending = 0;
        const size_t field = fields_.size();
        // The index of a field is also the index of its value, because the first loop filled
        // value_slots_ in the same order.
        fields_.push_back(Field{it.kind, it.width, it.decimals, value_slots_[field], line, static_cast<uint32_t>(column),
                                blank_text_.size() - width});
        column += width;
        line_reach_[line] = column;
        break;
      }
      case Kind::Skip:
        pending += width;
        column += width;
        break;
      case Kind::Literal:
        blank_text_.append(pending, ' ');
        pending = 0;
        blank_text_ += it.literal;
        // The reader steps over these columns without comparing them with the literal, as only
        // value fields enter fields_.
        column += width;
        break;
      case Kind::Slash:
        line_ends_.push_back(blank_text_.size());
        // Drops a skip at the end of a line. In I3,2X/I4 the I4 therefore starts at offset 3 of
        // the written text, but at column 0 of its line.
        pending = 0;
        ++line;
        column = 0;
        line_reach_.push_back(0);
        break;
    }
  }
  // One entry more than there are fields, for a write of all values; it takes in any literal after
  // the last field.
  written_end_.push_back(blank_text_.size());
  written_lines_.push_back(line_ends_.size());
}

}  // namespace mirab65
