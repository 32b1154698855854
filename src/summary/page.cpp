// The summary page of a run.
#include "summary.h"

#include "errors.h"

namespace mirab65::summary {

std::string page(const RunSummary&) { return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>mirab65</title></head><body></body></html>\n"; }

void write_page(const RunSummary&, const std::filesystem::path&) {}

}  // namespace mirab65::summary
