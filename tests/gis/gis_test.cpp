// Zone layers: the same zones as GeoJSON, shapefile and GeoPackage give the same maps; the zone
// field is found whatever its case, and a missing one is a diagnostic naming the fields; the
// trip ends' GeoPackage of a run read back with GDAL holds the values of trip_ends.csv.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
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

std::string households_map(const gis::ZoneLayer& layer) {
  gis::ZoneMap m;
  std::map<int, std::string> tips;
  m.title = "households";
  m.tips = &tips;
  for (const auto& [zone, shape] : layer.zones) {
    m.values[zone] = zone % 7 == 0 ? 0 : 100.0 * zone;
    tips[zone] = "zone " + std::to_string(zone);
  }
  return gis::map_svg(gis::draw_layer(layer, 5000), m);
}

TEST(ZoneLayer, TheSameZonesInEveryFormatGiveTheSameMaps) {
  TempDir dir;
  convert(dir.path() / "zones.shp", "ESRI Shapefile");
  convert(dir.path() / "zones.gpkg", "GPKG");
  const gis::ZoneLayer json = gis::read_zone_layer(kLayer, "zones.geojson", "zone");
  ASSERT_EQ(json.zones.size(), 38u);
  const gis::Drawing drawing = gis::draw_layer(json, 38);
  const std::string want = households_map(json);
  for (const auto& [file, field] : {std::pair<std::string, std::string>{"zones.shp", "ZONE"}, {"zones.gpkg", "Zone"}}) {
    SCOPED_TRACE(file);
    const gis::ZoneLayer other = gis::read_zone_layer(dir.path() / file, file, field);
    EXPECT_EQ(other.field, "zone");
    EXPECT_EQ(gis::draw_layer(other, 38).paths, drawing.paths);
    EXPECT_EQ(households_map(other), want);
  }
  // Every zone drawn once, with its title; the classes in the legend.
  for (const auto& [zone, shape] : json.zones) {
    const std::string tag = "<use href=\"#zs" + std::to_string(zone) + "\" data-zone=\"" + std::to_string(zone) + "\"";
    const size_t at = want.find(tag);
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
    const double x0 = (zone - 1) % 71 * 100.0 / 71, y0 = (zone - 1) / 71 * 100.0 / 71, side = 100.0 / 71;
    gis::Ring ring;
    for (int k = 0; k <= 40; ++k) ring.push_back({x0 + side * k / 40, y0});  // many points along one edge
    ring.push_back({x0 + side, y0 + side});
    ring.push_back({x0, y0 + side});
    ring.push_back({x0, y0});
    layer.zones[zone] = {{ring}};
  }
  const gis::Drawing drawing = gis::draw_layer(layer, 5000);
  size_t bytes = 0;
  for (const auto& [zone, path] : drawing.paths) bytes += path.size();
  EXPECT_EQ(drawing.paths.size(), 5000u);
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
    ASSERT_EQ(static_cast<size_t>(OGR_FD_GetFieldCount(defn)), header.size());
    for (size_t i = 0; i < header.size(); ++i)
      EXPECT_EQ(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, static_cast<int>(i))), header[i]);
    while (OGRFeatureH f = OGR_L_GetNextFeature(l)) {
      const std::string zone = OGR_F_GetFieldAsString(f, 0);
      ASSERT_TRUE(rows.count(zone)) << zone;
      for (size_t i = 0; i < header.size(); ++i)
        EXPECT_EQ(OGR_F_GetFieldAsString(f, static_cast<int>(i)), rows[zone][i]) << zone << " " << header[i];
      EXPECT_GT(OGR_G_Area(OGR_F_GetGeometryRef(f)), 0.0);
      OGR_F_Destroy(f);
    }
    GDALClose(ds);
  }
  // The page defines every zone's shape once, and draws it once on each map.
  const std::string page = read_file(dir.path() / "out" / "summary.html");
  size_t shapes = 0, defined = 0;
  for (size_t at = page.find("<use href=\"#zs"); at != std::string::npos; at = page.find("<use href=\"#zs", at + 1)) ++shapes;
  for (size_t at = page.find("<path id=\"zs"); at != std::string::npos; at = page.find("<path id=\"zs", at + 1)) ++defined;
  EXPECT_EQ(defined, 38u);
  // Each alternative: three maps of all purposes, eight by purpose group; the pair: five.
  EXPECT_EQ(shapes, (2u * 11u + 5u) * 38u);
}

#else

// Registers one skipped test, so a build without GDAL reports the gap instead of showing no
// zone-layer tests.
TEST(ZoneLayer, NeedsGdal) { GTEST_SKIP() << "built without the GDAL library"; }

#endif

// A square zone of side 1 at (x, y).
std::vector<gis::Polygon> square(double x, double y) { return {{{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}}}}; }

// The extent is that of the region's zones: a zone of the layer beyond them, however far off, is
// neither drawn nor in the extent, and is counted.
TEST(ZoneMaps, ExtentIsThatOfTheRegionsZonesAlone) {
  gis::ZoneLayer region;
  for (int zone = 1; zone <= 4; ++zone) region.zones[zone] = square((zone - 1) % 2, (zone - 1) / 2);
  gis::ZoneLayer stray = region;
  stray.zones[999] = square(1000, 1000);
  const gis::Drawing want = gis::draw_layer(region, 4), got = gis::draw_layer(stray, 4);
  EXPECT_EQ(got.paths, want.paths);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.height, want.height);
  EXPECT_EQ(got.width, got.height);  // the four zones make a square
  EXPECT_EQ(got.left_out, std::vector<int>{999});
  EXPECT_EQ(got.left_out_polygons, 1);
  const std::string shapes = gis::shapes_svg(got);
  EXPECT_NE(shapes.find("<path id=\"zs4\""), std::string::npos);
  EXPECT_EQ(shapes.find("zs999"), std::string::npos);
  EXPECT_TRUE(gis::draw_layer(stray, 0).paths.empty());
}

// The legend holds every fill the map shows and no other, and each class is labelled by the
// values of its zones: no value in two labels, a class of one value labelled as that value.
TEST(ZoneMaps, LegendHoldsEveryFillShownAndLabelsNeverRepeatAValue) {
  gis::ZoneLayer layer;
  for (int zone = 1; zone <= 9; ++zone) layer.zones[zone] = square(zone, 0);
  const gis::Drawing drawing = gis::draw_layer(layer, 9);
  struct Case {
    const char* what;
    bool diverging;
    std::vector<double> values;  // zones 1 to 8; zone 9 has none
    std::vector<std::string> legend;
  };
  const Case cases[] = {
      {"changes, one decrease repeated", true, {-840, -840, -840, 5, 10, 20, 30, 0},
       {"-840", "no change", "+5 to +10", "+20", "+30", "not here"}},
      {"counts all alike", false, {7, 7, 7, 7, 7, 7, 7, 7}, {"7", "not here"}},
      {"counts", false, {0, 1, 2, 3, 4, 5, 6, 700}, {"none", "1 to 2", "3", "4 to 5", "6", "700", "not here"}},
  };
  const std::regex shape("<use href=\"#zs[0-9]+\" data-zone=\"[0-9]+\" fill=\"(#[0-9a-f]+)\"");
  const std::regex key("<rect [^>]*fill=\"(#[0-9a-f]+)\" stroke=\"#888\"/><text [^>]*>([^<]*)</text>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gis::ZoneMap m;
    m.diverging = c.diverging;
    m.blank = "not here";
    for (size_t i = 0; i < c.values.size(); ++i) m.values[static_cast<int>(i) + 1] = c.values[i];
    const std::string svg = gis::map_svg(drawing, m);
    std::set<std::string> shown, keyed;
    std::vector<std::string> labels;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), shape); it != std::sregex_iterator(); ++it)
      shown.insert((*it)[1]);
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), key); it != std::sregex_iterator(); ++it) {
      keyed.insert((*it)[1]);
      labels.push_back((*it)[2]);
    }
    EXPECT_EQ(labels, c.legend);
    EXPECT_EQ(shown, keyed);
    EXPECT_EQ(keyed.size(), labels.size()) << "a fill twice in the legend";
  }
}

}  // namespace
}  // namespace mirab65
