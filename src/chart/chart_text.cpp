// Text of the charts: its width in a sans-serif font, measured conservatively, cut or wrapped to
// a width, and escaped for the SVG.
#include <algorithm>
#include <utility>

#include "chart/chart_parts.h"

namespace mirab65::chart {

namespace {

// Advance widths in em of the printable ASCII characters, the larger of DejaVu Sans and Arial
// (Linux and Windows sans-serif), from ' ' to '~'.
constexpr double ascii_em[95] = {
    0.318, 0.401, 0.460, 0.838, 0.636, 0.950, 0.780, 0.275, 0.390, 0.390, 0.500, 0.838,  //  !"#$%&'()*+
    0.318, 0.361, 0.318, 0.337, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636, 0.636,  // ,-./01234567
    0.636, 0.636, 0.337, 0.337, 0.838, 0.838, 0.838, 0.531, 1.000, 0.684, 0.686, 0.722,  // 89:;<=>?@ABC
    0.770, 0.667, 0.611, 0.778, 0.752, 0.295, 0.500, 0.667, 0.557, 0.863, 0.748, 0.787,  // DEFGHIJKLMNO
    0.667, 0.787, 0.722, 0.667, 0.611, 0.732, 0.684, 0.989, 0.685, 0.667, 0.685, 0.390,  // PQRSTUVWXYZ[
    0.337, 0.390, 0.838, 0.500, 0.500, 0.613, 0.635, 0.550, 0.635, 0.615, 0.352, 0.635,  // \]^_`abcdefg
    0.634, 0.278, 0.278, 0.579, 0.278, 0.974, 0.634, 0.612, 0.635, 0.635, 0.411, 0.521,  // hijklmnopqrs
    0.392, 0.634, 0.592, 0.818, 0.592, 0.592, 0.525, 0.636, 0.337, 0.636, 0.838};        // tuvwxyz{|}~

constexpr double width_margin = 1.05;  // over the table, for hinting and other fonts
constexpr double bold_factor = 1.16;

// Byte length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
size_t sequence_length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  unsigned char next = byte(i + 1);
  if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0) || (c == 0xF0 && next < 0x90) ||
      (c == 0xF4 && next >= 0x90))
    return 0;
  return n;
}

}  // namespace

namespace parts {

std::string fit(std::string_view text, double max_width, double size, bool bold) {
  if (text_width(text, size, bold) <= max_width) return std::string(text);
  const std::string ellipsis = "\xE2\x80\xA6";
  std::string head(text);
  while (!head.empty()) {
    size_t cut = head.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(head[cut]) & 0xC0) == 0x80) --cut;
    head.resize(cut);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    if (text_width(head + ellipsis, size, bold) <= max_width) return head + ellipsis;
  }
  return text_width(ellipsis, size, bold) <= max_width ? ellipsis : std::string();
}

Wrapped wrap(std::string_view text, double max_width, double size, bool bold, int max_lines) {
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    size_t j = std::min(text.find(' ', i), text.size());
    if (j > i) words.emplace_back(text.substr(i, j - i));
    i = j + 1;
  }
  Wrapped out;
  std::string line;
  for (const auto& word : words) {
    std::string longer = line.empty() ? word : line + " " + word;
    if (text_width(longer, size, bold) <= max_width) {
      line = std::move(longer);
      continue;
    }
    if (!line.empty()) out.lines.push_back(line);
    line.clear();
    if (text_width(word, size, bold) <= max_width) {
      line = word;
    } else {  // a word wider than a line on its own
      out.cut = true;
      out.lines.push_back(fit(word, max_width, size, bold));
    }
  }
  if (!line.empty()) out.lines.push_back(line);
  size_t most = static_cast<size_t>(std::max(max_lines, 1));
  if (out.lines.size() > most) {  // the last line shows that the text goes on
    out.cut = true;
    std::string rest;
    for (size_t k = most - 1; k < out.lines.size(); ++k) rest += (rest.empty() ? "" : " ") + out.lines[k];
    out.lines.resize(most - 1);
    out.lines.push_back(fit(rest, max_width, size, bold));
  }
  return out;
}

}  // namespace parts

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = sequence_length(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // the replacement character
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F ? ' ' : static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

double text_width(std::string_view text, double font_size, bool bold) {
  double em = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) em += ascii_em[c - 0x20];
    else if (c >= 0x80 && (c & 0xC0) == 0x80) continue;  // inside a multibyte character
    else em += 1.0;                                      // any other character: a full em
  }
  return em * font_size * width_margin * (bold ? bold_factor : 1.0);
}

}  // namespace mirab65::chart
