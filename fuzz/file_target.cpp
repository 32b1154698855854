// The fuzzer's entry point of the one-file targets (readers.h).
#include "readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mirab65::fuzz;
  static const FileTarget& target = file_target();
  static Scratch& scratch = [] () -> Scratch& {
    static Scratch s;
    target.prepare(s);
    return s;
  }();
  scratch.put(target.file, bytes(data, size));
  reject_or_accept([] { target.read(scratch); });
  return 0;
}
