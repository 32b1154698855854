// Zone layers (--zones): the internal zones' polygons read from a shapefile, GeoPackage or GeoJSON
// with GDAL, drawn as inline SVG maps of values by zone, and an alternative's trip ends written
// as a GeoPackage. Built with GDAL where the build found it; elsewhere reading a layer is a
// Diagnostic and the maps are left out.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "results/results.h"

namespace mirab65::gis {

// True when the program was built with GDAL and so can read zone layers and write GeoPackages.
bool available();

struct Point {
  double x = 0, y = 0;
};
using Ring = std::vector<Point>;
using Polygon = std::vector<Ring>;  // the outer ring, then its holes

// The zones of a layer: each zone number with its polygons (a zone of several features, or of a
// multipolygon, has several), in the layer's coordinates.
struct ZoneLayer {
  std::string shown;        // the layer as the command line gave it
  std::string field;        // the attribute the zone numbers came from, as the layer spells it
  std::string srs_wkt;      // the layer's spatial reference; empty when it has none
  bool geographic = false;  // longitude and latitude: drawn with the longitudes shortened
  std::map<int, std::vector<Polygon>> zones;
  int without_zone = 0;     // features whose zone field is empty or not a whole number, left out
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// Reads the layer at `path` (`shown` as given): its first layer, the zone numbers from the
// attribute named `field` (case ignored). A layer that cannot be read, or has no such field, is a
// Diagnostic naming it.
ZoneLayer read_zone_layer(const std::filesystem::path& path, const std::string& shown, const std::string& field);

// The layer drawn once for all its maps: the region's zones (1 to `zones`) that the layer has,
// each one's outline as SVG path data in a view box of the extent of those zones alone, at the
// drawing's resolution (simplified to it and rounded to whole units). The layer's other zones are
// neither drawn nor in the extent: a stray polygon far off does not shrink the region.
struct Drawing {
  double width = 0, height = 0;  // the view box; 0 when no zone of the region is in the layer
  double shown_width = 0;        // the width it is drawn at on the page, in CSS pixels
  int zones = 0;                 // the region's zones, 1 to this
  std::map<int, std::string> paths;  // by zone, those drawn
  std::vector<int> left_out;     // the layer's zones that are no zone of the region, in order
  int left_out_polygons = 0;     // their polygons
};
Drawing draw_layer(const ZoneLayer& layer, int zones);

// The outlines once for every map of a page: a hidden SVG that defines each drawn zone's shape,
// which the maps use. A page of maps holds it once, before them.
std::string shapes_svg(const Drawing& drawing);

// A map of values by zone: each zone's shape (from shapes_svg) filled by its class, with
// `data-zone` and a title of its values; a legend of every fill the map shows. Sequential classes
// for counts, diverging ones (decrease, none, increase) for changes; each class labelled by the
// lowest and highest values of its zones, or by its one value.
struct ZoneMap {
  std::string id, title;
  bool diverging = false;
  std::map<int, double> values;       // by zone; a zone drawn without a value is grey
  std::string blank = "no value";     // the legend's words for the grey zones
  const std::map<int, std::string>* tips = nullptr;  // the title of each zone's shape (several maps share them);
                                                     // null: "zone N: VALUE"
};
std::string map_svg(const Drawing& drawing, const ZoneMap& map);

// Writes `name` into `dir`: one feature per zone of the alternative that the layer has, its
// polygons as a multipolygon in the layer's reference system, with the columns of trip_ends.csv.
// A file that cannot be written is a Diagnostic naming it.
void write_trip_ends_gpkg(const ZoneLayer& layer, const AlternativeResults& r, const std::filesystem::path& dir,
                          const std::string& name);

}  // namespace mirab65::gis
