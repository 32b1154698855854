// The record reader with every layout the program uses, on arbitrary lines: each line of the
// input is read with each layout, and what was read is written back with the same layout.
#include "harness.h"

namespace {

using namespace mirab65;

const char* const kLayouts[] = {
    // Readers
    "A1,3X,I4,I8", "A2", "A3", "I4", "A80", "A8", "1X,A8", "I1", "I4,5X,I2,2X,I1",
    "11I6,I3,9X,I1,I6,6F4.1,I6,2F4.1,3I6", "1X,I3,I4,5I6,2I4,9X,I1", "25X,I4", "26X,I4", "30X,176I10", "I5,56F6.2",
    "A1,3X,I4,2A1,I6,12I3,6I5,A25", "A1,3I6,1X,5F6.3", "A1,I6,I3,1X,7F6.3", "1X,I5,3F8.5", "5X,A1,3(3X,A1),4F10.6",
    "I5,12F6.2,12F6.2,16F6.2,16F6.2", "7X,I5,3X,8(1X,F7.0)", "I4,36X,2I6,18X,2F6.0,9X,I1", "I7,6F8.2",
    "4X,I4,2(I6,12I3)", "I4,3I6,3I6,12X,3F6.0", "2X,I5,I2,22X,I7", "3X,I5,84X,7I3",
    // Writers
    "I6,12F6.1,I6", "' ** Zone ',I5,' Ref Zone ',I5,' not in STP, reset to 0'", "I6,8I10", "A2,I5,A3,10I7", "2I5,I3,I7",
    "' TAZ ',I4,' HAS A PUBLIC SCHOOL of TYPE ',I2,' BUT IS ASSIGNED TO ANOTHER ZONE'", "I6,3I5,3X,3I4,3X,3I4,I4",
    "1X,A4,1X,A42,A42,1X,A52", "' |   ',A2,'   |   ',A3,'   |  ',I4,'   |'", "A41,A36", "A42,A35", "I4,1X,12I6",
    "A5,12I12", "I11,6I12", "A3,I8,6I12", "A10,7X,6X,I12,6X,4I12", "A10,7X,I12,6X,4I12", "A10,I7,18X,4I12",
    "A14,/,5X,3F6.3,12X,7F6.3", "A14,26X,7F6.3", "A3,I8,I12,6X,4I12", "A4,12(I5,A1)", "A82", "A10,4I7,11X,4I7",
    "A10,5I7,4X,5I7", "A60,I9", "A60,F9.2", "8X,I2,A1,I2,A1,I2,4X,I2,A1,I2,A1,I4", "A25,1X,A2", "A25,F6.3",
    "A10,3F7.3,11X,3F7.3", "A10,4F7.3,4X,4F7.3", "A11,I4,7F8.3", "5X,A8,F6.4,A5,F6.4,A7,F6.4,A10,F6.4,A6",
    "A42,F7.5", "1X,A25,F10.3", "I4,2X,A16,1X,A1,1X,A1,I7,12I5,3I6,I8,2I7", "/", "' +--------+---------+---------+',/",
};

// Writes what a record holds back with its layout, and its values as free-form items.
void write_back(const Layout& layout, const Record& rec) {
  std::vector<Value> values;
  FreeLine items;
  size_t n = 0;
  for (const auto& item : layout.items()) {
    switch (item.kind) {
      case Layout::Kind::Int:
        values.emplace_back(rec.i(n));
        items.emplace_back(rec.i(n++));
        break;
      case Layout::Kind::Real:
        values.emplace_back(rec.f(n));
        items.emplace_back(rec.f(n++));
        break;
      case Layout::Kind::Text:
        values.emplace_back(rec.a(n));
        items.emplace_back(rec.a(n++));
        break;
      default:
        break;
    }
  }
  format_record(layout, values);
  format_free(items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<Layout> layouts(std::begin(kLayouts), std::end(kLayouts));
  const std::vector<std::string> lines = fuzz::lines_of(fuzz::bytes(data, size));
  for (size_t n = 0; n < lines.size(); ++n) {
    // A layout with '/' takes the following line too.
    std::vector<std::string_view> group(lines.begin() + static_cast<long>(n),
                                        lines.begin() + static_cast<long>(std::min(n + 2, lines.size())));
    for (const Layout& layout : layouts) {
      Record rec;
      fuzz::reject_or_accept([&] {
        parse_record(layout, group, rec, Where{"FUZZ", static_cast<long>(n + 1)});
        write_back(layout, rec);
      });
    }
  }
  return 0;
}
