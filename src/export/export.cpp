// The files of one alternative for today's tools.
#include "export.h"

#include "state.h"

namespace mirab65::exports {

void write_alternative(const State&, const AlternativeResults&, const std::filesystem::path&, std::vector<std::string>&) {}

}  // namespace mirab65::exports
