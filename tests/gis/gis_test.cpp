// Zone layers: the same zones as GeoJSON, shapefile and GeoPackage give the same maps; the zone
// field is found whatever its case, and a missing one is a diagnostic naming the fields; the
// trip ends' GeoPackage of a run read back with GDAL holds the values of trip_ends.csv.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#if MIRAB65_HAVE_GDAL
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>
#endif

#include "../support/diagnostic.h"
#include "../support/example_region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"
#include "../support/text.h"
#include "base/errors.h"
#include "gis/gis.h"

namespace mirab65 {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

#if MIRAB65_HAVE_GDAL

// Built during static initialization and used both as the source of the conversions and for the
// direct GeoJSON reads, so the formats are compared on one set of zones.
const fs::path kLayer = testing::example_region_dir() / "zones.geojson";

// The example region's layer converted by GDAL into `format` at `to`.
void convert(const fs::path& to, const char* format) {
  // GDAL opens a file through its registered drivers, so registration has to come before
  // GDALOpenEx; repeating it on a later call does no harm.
  GDALAllRegister();
  GDALDatasetH source = GDALOpenEx(kLayer.string().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  // ASSERT_ macros return without a value, which is why this helper returns void. A failure leaves
  // only the helper, and the calling test goes on.
  ASSERT_NE(source, nullptr);
  // The argument list has to end with a null pointer, and the casts are there because the GDAL
  // function takes char** rather than pointers to const.
  char* argv[] = {const_cast<char*>("-f"), const_cast<char*>(format), nullptr};
  GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv, nullptr);
  int failed = 0;
  // The destination is given by name with a null dataset handle, so GDAL creates the file itself;
  // the result is judged by the returned handle.
  GDALDatasetH made = GDALVectorTranslate(to.string().c_str(), nullptr, 1, &source, options, &failed);
  GDALVectorTranslateOptionsFree(options);
  ASSERT_NE(made, nullptr);
  // Closing the new dataset writes out what GDAL still holds in memory, so it has to happen before
  // read_zone_layer opens the file.
  GDALClose(made);
  GDALClose(source);
}

// Values and tips depend on the zone number alone, so two layers can only give different SVG text
// through their zones or shapes.
std::string households_map(const gis::ZoneLayer& layer) {
  gis::ZoneMap m;
  std::map<int, std::string> tips;
  m.title = "households";
  // The map keeps a pointer to this local table, so tips must stay alive until map_svg has
  // returned.
  m.tips = &tips;
  for (const auto& [zone, shape] : layer.zones) {
    // Zone 14 gets 0 and zone 15 gets 1500, so the map has zero values to show as well as positive
    // ones.
    m.values[zone] = zone % 7 == 0 ? 0 : 100.0 * zone;
    tips[zone] = "zone " + std::to_string(zone);
  }
  return gis::map_svg(gis::draw_layer(layer), m);
}

TEST(ZoneLayer, TheSameZonesInEveryFormatGiveTheSameMaps) {
  TempDir dir;
  convert(dir.path() / "zones.shp", "ESRI Shapefile");
  convert(dir.path() / "zones.gpkg", "GPKG");
  const gis::ZoneLayer json = gis::read_zone_layer(kLayer, "zones.geojson", "zone");
  // Without this count, layers that all came out empty would compare as equal further down.
  ASSERT_EQ(json.zones.size(), 38u);
  const gis::Drawing drawing = gis::draw_layer(json);
  const std::string want = households_map(json);
  // The requested names differ in case from the layer's own, while other.field is still expected
  // to give the layer's spelling, "zone".
  for (const auto& [file, field] : {std::pair<std::string, std::string>{"zones.shp", "ZONE"}, {"zones.gpkg", "Zone"}}) {
    SCOPED_TRACE(file);
    const gis::ZoneLayer other = gis::read_zone_layer(dir.path() / file, file, field);
    EXPECT_EQ(other.field, "zone");
    EXPECT_EQ(gis::draw_layer(other).paths, drawing.paths);
    EXPECT_EQ(households_map(other), want);
  }
  // Every zone drawn once, with its title; the classes in the legend.
  for (const auto& [zone, shape] : json.zones) {
    // The closing quote is part of the tag, so the search for zone 1 does not stop at zone 10.
    const std::string tag = "<path data-zone=\"" + std::to_string(zone) + "\"";
    const size_t at = want.find(tag);
    // This has to be fatal: with at equal to npos, at + 1 wraps to 0 and the next search would
    // start over from the beginning.
    ASSERT_NE(at, std::string::npos) << zone;
    EXPECT_EQ(want.find(tag, at + 1), std::string::npos) << zone;
    EXPECT_NE(want.find("<title>zone " + std::to_string(zone) + "</title>"), std::string::npos);
  }
  EXPECT_NE(want.find(">none</text>"), std::string::npos);
}

TEST(ZoneLayer, MissingFieldOrFileIsADiagnosticNamingIt) {
  EXPECT_EQ(testing::diagnostic_of([] { gis::read_zone_layer(kLayer, "zones.geojson", "taz"); }),
            "zones.geojson: the zone layer has no field 'taz' (its fields: zone); name the field of the zone "
                    "numbers with --zone-field");
  // The message starts with the second argument, the name meant for display, and not with the path
  // that was tried.
  EXPECT_EQ(testing::diagnostic_of([] { gis::read_zone_layer("/nonexistent/z.shp", "z.shp", "zone"); }),
            "z.shp: cannot read the zone layer (a shapefile, GeoPackage or GeoJSON)");
}

// A layer of 5,000 small zones keeps its maps small: coordinates simplified and rounded to the
// drawing's resolution.
TEST(ZoneLayer, ManyZonesKeepTheMapSmall) {
  gis::ZoneLayer layer;
  layer.max_x = layer.max_y = 100;
  for (int zone = 1; zone <= 5000; ++zone) {
    // A grid of 71 columns has 5041 cells, enough for 5000 zones. Column and row come from integer
    // remainder and division before the scaling: zone 72 falls in column 0 of row 1, at x0 = 0 and
    // y0 of about 1.41.
    const double x0 = (zone - 1) % 71 * 100.0 / 71, y0 = (zone - 1) / 71 * 100.0 / 71, side = 100.0 / 71;
    gis::Ring ring;
    // These 41 points lie on one straight edge, so simplification can drop all but its ends. With
    // the two upper corners and the closing point the ring has 44 points.
    for (int k = 0; k <= 40; ++k) ring.push_back({x0 + side * k / 40, y0});  // many points along one edge
    ring.push_back({x0 + side, y0 + side});
    ring.push_back({x0, y0 + side});
    ring.push_back({x0, y0});
    layer.zones[zone] = {{ring}};
  }
  const gis::Drawing drawing = gis::draw_layer(layer);
  size_t bytes = 0;
  for (const auto& [zone, path] : drawing.paths) bytes += path.size();
  EXPECT_EQ(drawing.paths.size(), 5000u);
  // Writing out all 44 points would take more than 32 characters, so the average stays below the
  // limit only if the extra points are gone.
  EXPECT_LT(bytes / 5000, 32u);
}

// Binary mode keeps the CR LF line ends that crlf_lines works on; a file that cannot be opened
// gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ZoneLayer, TripEndsGeoPackageHoldsTheTripEndsOfEveryZoneOfTheLayer) {
  GDALAllRegister();
  TempDir dir;
  testing::copy_example_region(dir.path());
  const testing::RunResult r = testing::run_program(dir, {"--export", "out", "--zones", "zones.geojson", "RUN.CTL"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string yralt : {"35A", "40B"}) {
    SCOPED_TRACE(yralt);
    const std::vector<std::string> lines = testing::crlf_lines(read_file(dir.path() / "out" / ("XY_" + yralt + "_trip_ends.csv")));
    std::vector<std::string> header;
    std::map<std::string, std::vector<std::string>> rows;
    for (size_t n = 0; n < lines.size(); ++n) {
      std::vector<std::string> fields;
      size_t from = 0;
      // Splits at every comma and keeps empty fields. The text after the last comma is added after
      // the loop, so "a,b,c" gives two fields here and the third there.
      for (size_t comma; (comma = lines[n].find(',', from)) != std::string::npos; from = comma + 1)
        fields.push_back(lines[n].substr(from, comma - from));
      fields.push_back(lines[n].substr(from));
      if (n == 0) header = fields; else rows[fields[0]] = fields;
    }
    GDALDatasetH ds = GDALOpenEx((dir.path() / "out" / ("XY_" + yralt + "_trip_ends.gpkg")).string().c_str(),
                                 GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRLayerH l = GDALDatasetGetLayer(ds, 0);
    EXPECT_EQ(OGR_L_GetFeatureCount(l, TRUE), 38);
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(l);
    // Fatal because the loops below use the header's positions as field indexes in the GeoPackage.
    ASSERT_EQ(static_cast<size_t>(OGR_FD_GetFieldCount(defn)), header.size());
    for (size_t i = 0; i < header.size(); ++i)
      EXPECT_EQ(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, static_cast<int>(i))), header[i]);
    // Each feature returned belongs to the caller and is destroyed at the end of the pass; null
    // ends the loop.
    while (OGRFeatureH f = OGR_L_GetNextFeature(l)) {
      const std::string zone = OGR_F_GetFieldAsString(f, 0);
      // Checked before rows[zone] is used, since operator[] would add an empty row for an unknown
      // zone and the indexing would run past it.
      ASSERT_TRUE(rows.count(zone)) << zone;
      // Values are compared as text, so a number written with different digits in the two files
      // fails even if it is nearly equal.
      for (size_t i = 0; i < header.size(); ++i)
        EXPECT_EQ(OGR_F_GetFieldAsString(f, static_cast<int>(i)), rows[zone][i]) << zone << " " << header[i];
      // The geometry is still owned by the feature, so its area is taken before the feature is
      // destroyed.
      EXPECT_GT(OGR_G_Area(OGR_F_GetGeometryRef(f)), 0.0);
      OGR_F_Destroy(f);
    }
    GDALClose(ds);
  }
  // The page draws every zone once on each map: the three maps of each alternative and the change.
  const std::string page = read_file(dir.path() / "out" / "summary.html");
  size_t shapes = 0;
  for (size_t at = page.find("<path data-zone="); at != std::string::npos; at = page.find("<path data-zone=", at + 1)) ++shapes;
  // Three maps for each of the two alternatives and one of the change make 7, so 266 shapes are
  // expected.
  EXPECT_EQ(shapes, 7u * 38u);
}

#else

// Registers one skipped test, so a build without GDAL reports the gap instead of showing no
// zone-layer tests.
TEST(ZoneLayer, NeedsGdal) { GTEST_SKIP() << "built without the GDAL library"; }

#endif

}  // namespace
}  // namespace mirab65
