// The production and attraction files: two records per zone, every internal zone and then every
// station, "GP"/"GA", the zone, the record number and the purposes in seven-column fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "balance_case.h"

namespace mirab65 {
namespace {

using testing::BalanceCase;

TEST(ProductionAndAttractionFiles, TwoRecordsPerZoneInternalZonesThenStations) {
  // Zones 1-3 internal, 4-5 stations. All factors are 1: BALATTR 0, no rate attractions (so
  // the NHB factors are 1), school and college attractions equal to their productions.
  // Internal zone z: PX(z,k) = 100z + k, AX(z,k) = 10z + k, ORI = 100z + 7 and 100z + 8;
  // the truck productions (10-12) are the truck attractions 10z + k.
  // Stations: 400 + k + 0.9 and 500 + k + 0.5 truncated; attractions 40 + k + 0.9, 50 + k + 0.5.
  BalanceCase bc(3, 5, " BALATTR\n0\n");
  PassTables& t = bc.s.pass;
  for (int z = 1; z <= 3; ++z) {
    for (int k = 1; k <= 12; ++k) {
      t.PX(z, k) = 100 * z + k;
      t.AX(z, k) = 10 * z + k;
    }
    t.ORI(z, 1) = 100 * z + 7;
    t.ORI(z, 2) = 100 * z + 8;
  }
  t.PX(1, 1) = 1234567;   // seven digits fill the field
  t.PX(2, 1) = 12345678;  // eight do not: seven asterisks
  for (int k = 1; k <= 12; ++k) {
    t.PX(4, k) = 400 + k + 0.9;
    t.AX(4, k) = 40 + k + 0.9;
    t.PX(5, k) = 500 + k + 0.5;
    t.AX(5, k) = 50 + k + 0.5;
  }
  t.AX(4, 3) = -3.9;  // a station's negative value, truncated toward zero
  t.TOTP(4) = t.TOTA(4) = 1;
  t.TOTP(5) = t.TOTA(5) = 1;
  bc.run();

  //  columns: 1-2 code, 3-7 zone, 8-10 " 1 " or " 2 ", then 7 columns per purpose
  EXPECT_EQ(bc.prods(), (std::vector<std::string>{
                            "GP    1 1 1234567    102    103    104    105    106    107    108    109     20",
                            "GP    1 2      21     22",
                            "GP    2 1 *******    202    203    204    205    206    207    208    209     30",
                            "GP    2 2      31     32",
                            "GP    3 1     301    302    303    304    305    306    307    308    309     40",
                            "GP    3 2      41     42",
                            "GP    4 1     401    402    403    404    405    406    407    408    409    410",
                            "GP    4 2     411    412",
                            "GP    5 1     501    502    503    504    505    506    507    508    509    510",
                            "GP    5 2     511    512",
                        }));
  EXPECT_EQ(bc.attrs(), (std::vector<std::string>{
                            "GA    1 1      11     12     13     14     15     16     17     18     19     20",
                            "GA    1 2      21     22",
                            "GA    2 1      21     22     23     24     25     26     27     28     29     30",
                            "GA    2 2      31     32",
                            "GA    3 1      31     32     33     34     35     36     37     38     39     40",
                            "GA    3 2      41     42",
                            "GA    4 1      41     42     -3     44     45     46     47     48     49     50",
                            "GA    4 2      51     52",
                            "GA    5 1      51     52     53     54     55     56     57     58     59     60",
                            "GA    5 2      61     62",
                        }));
  // Lines end with CR LF, the file included.
  const std::string raw = bc.dir.get("PRODS.XY");
  EXPECT_EQ(raw.substr(raw.size() - 26), "GP    5 2     511    512\r\n");
}

TEST(ProductionAndAttractionFiles, FilesReplaceEarlierOnes) {
  BalanceCase bc(1, 1, " BALATTR\n0\n");
  bc.dir.put("PRODS.XY", std::string(500, 'x') + "\r\n");
  bc.dir.put("ATTRS.XY", std::string(500, 'y') + "\r\n");
  bc.run();
  EXPECT_EQ(bc.dir.get("PRODS.XY"),
            "GP    1 1       0      0      0      0      0      0      0      0      0      0\r\n"
            "GP    1 2       0      0\r\n");
  EXPECT_EQ(bc.dir.get("ATTRS.XY"),
            "GA    1 1       0      0      0      0      0      0      0      0      0      0\r\n"
            "GA    1 2       0      0\r\n");
}

TEST(ProductionAndAttractionFiles, NamesComeFromTheFileSet) {
  BalanceCase bc(1, 1, " BALATTR\n0\n");
  bc.s.files.FPRODS = "PRODS.AB    ";
  bc.s.files.FATTRS = "ATTRS.AB    ";
  bc.run();
  EXPECT_TRUE(bc.dir.has("PRODS.AB"));
  EXPECT_TRUE(bc.dir.has("ATTRS.AB"));
  EXPECT_FALSE(bc.dir.has("PRODS.XY"));
  EXPECT_FALSE(bc.dir.has("ATTRS.XY"));
}

}  // namespace
}  // namespace mirab65
