// The model's fixed limits: the size of its zone tables and of the special generator slots.
#pragma once

namespace mirab65 {

// Zones 1-5000: internal zones and external stations together fit the zone tables.
constexpr int MAXZONES = 5000;
// Special generator slots 1-5000, one per generator record in file order.
constexpr int MAXSPGEN = 5000;

}  // namespace mirab65
