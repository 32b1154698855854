// A zone layer read with GDAL's vector API, and the trip ends written as a GeoPackage.
#include "gis/gis.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "base/errors.h"
#include "platform/platform.h"

#if MIRAB65_HAVE_GDAL
#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <dlfcn.h>
#endif

namespace mirab65::gis {

#if !MIRAB65_HAVE_GDAL

// A caller can ask this first and leave the zone layers out, instead of running into the
// Diagnostic that the two functions below throw in this build.
bool available() { return false; }

ZoneLayer read_zone_layer(const std::filesystem::path&, const std::string& shown, const std::string&) {
  throw Diagnostic(shown + ": this program was built without the GDAL library and cannot read zone layers "
                   "(see mirab65 --version)");
}

// The layer and the results are ignored; the message names the file that was to be written.
void write_trip_ends_gpkg(const ZoneLayer&, const AlternativeResults&, const std::filesystem::path& dir,
                          const std::string& name) {
  throw Diagnostic((dir / name).string() + ": this program was built without the GDAL library");
}

#else

bool available() { return true; }

namespace {

// GDAL is loaded when a layer is first read or written, not when the program starts: linked in,
// its hundred-odd shared libraries took longer to load and bind than a large region takes to run.
#define MIRAB65_GDAL_CALLS(X) \
  X(GDALAllRegister) \
  X(GDALClose) \
  X(GDALCreate) \
  X(GDALDatasetCommitTransaction) \
  X(GDALDatasetCreateLayer) \
  X(GDALDatasetGetLayer) \
  X(GDALDatasetGetLayerCount) \
  X(GDALDatasetStartTransaction) \
  X(GDALGetDriverByName) \
  X(GDALOpenEx) \
  X(OGR_FD_GetFieldCount) \
  X(OGR_FD_GetFieldDefn) \
  X(OGR_F_Create) \
  X(OGR_F_Destroy) \
  X(OGR_F_GetFieldAsString) \
  X(OGR_F_GetGeometryRef) \
  X(OGR_F_IsFieldSetAndNotNull) \
  X(OGR_F_SetFieldInteger) \
  X(OGR_F_SetFieldString) \
  X(OGR_F_SetGeometryDirectly) \
  X(OGR_Fld_Create) \
  X(OGR_Fld_Destroy) \
  X(OGR_Fld_GetNameRef) \
  X(OGR_G_AddGeometryDirectly) \
  X(OGR_G_AddPoint_2D) \
  X(OGR_G_CreateGeometry) \
  X(OGR_G_GetGeometryCount) \
  X(OGR_G_GetGeometryRef) \
  X(OGR_G_GetGeometryType) \
  X(OGR_G_GetPointCount) \
  X(OGR_G_GetX) \
  X(OGR_G_GetY) \
  X(OGR_GT_Flatten) \
  X(OGR_L_CreateFeature) \
  X(OGR_L_CreateField) \
  X(OGR_L_GetLayerDefn) \
  X(OGR_L_GetNextFeature) \
  X(OGR_L_GetSpatialRef) \
  X(OGR_L_ResetReading) \
  X(OSRExportToWkt) \
  X(OSRIsGeographic) \
  X(OSRNewSpatialReference) \
  X(OSRRelease) \
  X(OSRSetAxisMappingStrategy) \
  X(VSIFree)

// One function pointer per call in the list above, typed from GDAL's own headers. decltype does
// not use the function itself, so nothing has to be linked; the leading :: is needed because the
// member bears the same name as the function. A further GDAL call must be added to the list before
// it can be used through `g`.
struct Gdal {
#define MIRAB65_GDAL_MEMBER(name) decltype(&::name) name = nullptr;
  MIRAB65_GDAL_CALLS(MIRAB65_GDAL_MEMBER)
#undef MIRAB65_GDAL_MEMBER
};

// The library's calls, loaded once; a Diagnostic naming `shown` when the library or one of its
// calls cannot be found.
const Gdal& gdal(const std::string& shown) {
  // The lambda runs at the first call, and its outcome is kept either way: after a failure no
  // second attempt is made, and later callers get the Diagnostic with their own `shown`.
  static const std::optional<Gdal> loaded = []() -> std::optional<Gdal> {
    // RTLD_NOW binds the library's symbols here, so that a missing dependency shows as a failed
    // load and not in the middle of a layer; RTLD_LOCAL keeps its symbols from serving other
    // libraries. The handle is not closed, because the pointers must stay valid until the program
    // ends.
    void* library = dlopen(MIRAB65_GDAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    Gdal g;
// The return leaves the loading lambda, so one missing call makes the whole library count as not
// loaded, and no caller meets a null pointer.
#define MIRAB65_GDAL_FIND(name)                                                                    \
  g.name = reinterpret_cast<decltype(g.name)>(dlsym(library, #name)); \
  if (!g.name) return std::nullopt;
    MIRAB65_GDAL_CALLS(MIRAB65_GDAL_FIND)
#undef MIRAB65_GDAL_FIND
    return g;
  }();
  if (!loaded) throw Diagnostic(shown + ": the GDAL library (" MIRAB65_GDAL_LIBRARY ") cannot be loaded");
  return *loaded;
}

}  // namespace

namespace {

bool same_name(const std::string& a, const char* b) {
  const std::string other = b;
  // The sizes are compared first because std::equal here takes the second range to be as long as
  // the first. The casts to unsigned char are needed since tolower is undefined for negative
  // values, which bytes above 127 can be.
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The polygons of a geometry: a polygon, a multipolygon, or a collection of them.
void add_polygons(const Gdal& g, OGRGeometryH geometry, std::vector<Polygon>& out, ZoneLayer& layer) {
  // A feature may have no geometry at all; it then adds no polygon.
  if (!geometry) return;
  // Flattening drops the Z and M variants of a type, so that a polygon with heights is treated
  // like a flat one.
  const OGRwkbGeometryType type = g.OGR_GT_Flatten(g.OGR_G_GetGeometryType(geometry));
  if (type == wkbPolygon) {
    Polygon polygon;
    // Ring 0 is the outer ring and the others are holes, the order that `Polygon` promises.
    for (int r = 0; r < g.OGR_G_GetGeometryCount(geometry); ++r) {
      OGRGeometryH ring = g.OGR_G_GetGeometryRef(geometry, r);
      Ring points;
      for (int i = 0; i < g.OGR_G_GetPointCount(ring); ++i) {
        const Point p{g.OGR_G_GetX(ring, i), g.OGR_G_GetY(ring, i)};
        points.push_back(p);
        // The layer's bounds grow with the points as they are read, which is why the caller must
        // set them to an inverted box first.
        layer.min_x = std::min(layer.min_x, p.x), layer.max_x = std::max(layer.max_x, p.x);
        layer.min_y = std::min(layer.min_y, p.y), layer.max_y = std::max(layer.max_y, p.y);
      }
      // Fewer than three points enclose no area, so such a ring is dropped; a polygon left without
      // rings is dropped as well.
      if (points.size() >= 3) polygon.push_back(std::move(points));
    }
    if (!polygon.empty()) out.push_back(std::move(polygon));
  } else if (type == wkbMultiPolygon || type == wkbGeometryCollection) {
    // Calls itself for each part, so collections within collections are followed too; parts of
    // other types, such as points and lines, are passed over.
    for (int i = 0; i < g.OGR_G_GetGeometryCount(geometry); ++i) add_polygons(g, g.OGR_G_GetGeometryRef(geometry, i), out, layer);
  }
}

// Closes a dataset however its reader ends.
struct Dataset {
  const Gdal& g;
  GDALDatasetH h = nullptr;
  // Runs on a throw as well. `h` may still be null when opening failed, and is set to null by a
  // writer that has closed the dataset itself.
  ~Dataset() {
    if (h) g.GDALClose(h);
  }
};

}  // namespace

ZoneLayer read_zone_layer(const std::filesystem::path& path, const std::string& shown, const std::string& field) {
  const Gdal& g = gdal(shown);
  // The drivers must be registered before a dataset can be opened or a driver looked up by name.
  g.GDALAllRegister();
  ZoneLayer layer;
  layer.shown = shown;
  // Stands before the opening so that each throw below closes the dataset. Layer, definition and
  // spatial reference belong to it and are not released separately.
  Dataset ds{g};
  ds.h = g.GDALOpenEx(path.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds.h) throw Diagnostic(shown + ": cannot read the zone layer (a shapefile, GeoPackage or GeoJSON)");
  OGRLayerH l = g.GDALDatasetGetLayerCount(ds.h) > 0 ? g.GDALDatasetGetLayer(ds.h, 0) : nullptr;
  if (!l) throw Diagnostic(shown + ": the file holds no layer");
  OGRFeatureDefnH defn = g.OGR_L_GetLayerDefn(l);
  int index = -1;
  std::string names;
  for (int i = 0; i < g.OGR_FD_GetFieldCount(defn); ++i) {
    const char* name = g.OGR_Fld_GetNameRef(g.OGR_FD_GetFieldDefn(defn, i));
    names += (names.empty() ? "" : ", ") + std::string(name);
    // The first field that matches wins where names differ only in case. The loop goes on
    // regardless, since the message below lists all the fields.
    if (index < 0 && same_name(field, name)) index = i;
  }
  if (index < 0)
    throw Diagnostic(shown + ": the zone layer has no field '" + field + "' (its fields: " + names +
                     "); name the field of the zone numbers with --zone-field");
  layer.field = g.OGR_Fld_GetNameRef(g.OGR_FD_GetFieldDefn(defn, index));
  if (OGRSpatialReferenceH srs = g.OGR_L_GetSpatialRef(l)) {
    char* wkt = nullptr;
    if (g.OSRExportToWkt(srs, &wkt) == OGRERR_NONE && wkt) layer.srs_wkt = wkt;
    // GDAL allocated the text and its own function must free it; `srs_wkt` already holds a copy.
    g.VSIFree(wkt);
    layer.geographic = g.OSRIsGeographic(srs) != 0;
  }
  // An inverted box, the minimum above the maximum, so that the first point read sets all four
  // bounds.
  layer.min_x = layer.min_y = std::numeric_limits<double>::max();
  layer.max_x = layer.max_y = std::numeric_limits<double>::lowest();
  g.OGR_L_ResetReading(l);
  while (OGRFeatureH f = g.OGR_L_GetNextFeature(l)) {
    // The text belongs to the feature and is good only until the feature is destroyed at the end
    // of the loop body.
    const char* text = g.OGR_F_IsFieldSetAndNotNull(f, index) ? g.OGR_F_GetFieldAsString(f, index) : "";
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Read as a number and not as digits, because a layer may store zone numbers in a real or text
    // field: 101 and 101.0 both give zone 101, while 12a, 3.5, 0 and 100000 are counted as without
    // a zone.
    if (!*text || *end || value != static_cast<double>(static_cast<long>(value)) || value < 1 || value > 99999) {
      ++layer.without_zone;
    } else {
      // The zone's entry is made on first sight and later features of the same zone add to it. The
      // geometry stays the feature's own, so its points are copied out before the feature goes.
      add_polygons(g, g.OGR_F_GetGeometryRef(f), layer.zones[static_cast<int>(value)], layer);
    }
    g.OGR_F_Destroy(f);
  }
  // No point was read, so the box is still inverted; it becomes zero instead of leaving the
  // extreme values to whoever draws the layer.
  if (layer.min_x > layer.max_x) layer.min_x = layer.max_x = layer.min_y = layer.max_y = 0;
  return layer;
}

void write_trip_ends_gpkg(const ZoneLayer& layer, const AlternativeResults& r, const std::filesystem::path& dir,
                          const std::string& name) {
  const std::string where = (dir / platform::path_of(name)).string();
  const Gdal& g = gdal(where);
  g.GDALAllRegister();
  const auto fail = [&] { throw Diagnostic(where + ": cannot write the GeoPackage"); };
  GDALDriverH driver = g.GDALGetDriverByName("GPKG");
  if (!driver) fail();
  std::error_code ec;
  // The driver does not create a file over an existing one, so an earlier file goes first. With
  // the error code, a missing file is no exception; if the old file cannot be removed, the
  // creation below reports it.
  std::filesystem::remove(dir / platform::path_of(name), ec);
  Dataset ds{g};
  // The zeros and the unknown type stand for a dataset without a raster, which is what a file of
  // vector layers needs.
  ds.h = g.GDALCreate(driver, where.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  if (!ds.h) fail();
  OGRSpatialReferenceH srs = nullptr;
  if (!layer.srs_wkt.empty()) {
    srs = g.OSRNewSpatialReference(layer.srs_wkt.c_str());
    // Keeps x before y, with longitude first, even where the reference system's definition puts
    // latitude first; the points are written in that order below.
    g.OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  }
  // No spatial index: a layer of a few thousand zones draws at once without one, and building it
  // would cost more than the rest of the file.
  const char* options[] = {"SPATIAL_INDEX=NO", nullptr};
  OGRLayerH l = g.GDALDatasetCreateLayer(ds.h, "trip_ends", srs, wkbMultiPolygon, const_cast<char**>(options));
  // Gives up this function's own reference only; the layer keeps what it needs. Done before the
  // test, so that it is released when the creation fails too.
  if (srs) g.OSRRelease(srs);
  if (!l) fail();
  // The order fixes the field numbers used when the features are filled: 0 to 2 here, then two per
  // purpose.
  std::vector<std::string> columns{"zone", "kind", "area_type"};
  for (size_t k = 1; k <= 12; ++k) {
    std::string code(kPurposeCodes[k]);
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    columns.push_back(code + "_productions");
    columns.push_back(code + "_attractions");
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    OGRFieldDefnH fd = g.OGR_Fld_Create(columns[i].c_str(), i == 1 ? OFTString : OFTInteger);
    const bool made = g.OGR_L_CreateField(l, fd, TRUE) == OGRERR_NONE;
    // The layer has copied the definition, so it is destroyed at once, before a failure can throw
    // past it.
    g.OGR_Fld_Destroy(fd);
    if (!made) fail();
  }
  // One transaction around all the features spares the file a commit for each one. A throw in the
  // loop skips the commit.
  g.GDALDatasetStartTransaction(ds.h, FALSE);
  for (const ZoneResult& z : r.zones) {
    const auto shape = layer.zones.find(z.zone);
    // A zone that the layer does not have, stations included, gets no feature, so the file can
    // hold fewer rows than the alternative has zones.
    if (shape == layer.zones.end()) continue;
    OGRFeatureH f = g.OGR_F_Create(g.OGR_L_GetLayerDefn(l));
    g.OGR_F_SetFieldInteger(f, 0, z.zone);
    g.OGR_F_SetFieldString(f, 1, z.station ? "station" : "internal");
    // For a station the field stays unset and reads as null, so that the -1 in the results does
    // not pass for an area type.
    if (!z.station) g.OGR_F_SetFieldInteger(f, 2, z.area_type);
    for (size_t k = 1; k <= 12; ++k) {
      // Follows the three leading columns: purpose 1 goes to fields 3 and 4, purpose 12 to 25 and
      // 26, the last of the 27.
      g.OGR_F_SetFieldInteger(f, static_cast<int>(1 + 2 * k), z.productions[k]);
      g.OGR_F_SetFieldInteger(f, static_cast<int>(2 + 2 * k), z.attractions[k]);
    }
    OGRGeometryH multi = g.OGR_G_CreateGeometry(wkbMultiPolygon);
    for (const Polygon& polygon : shape->second) {
      OGRGeometryH poly = g.OGR_G_CreateGeometry(wkbPolygon);
      for (const Ring& ring : polygon) {
        OGRGeometryH line = g.OGR_G_CreateGeometry(wkbLinearRing);
        for (const Point& p : ring) g.OGR_G_AddPoint_2D(line, p.x, p.y);
        // The calls ending in Directly take over the geometry: the ring passes to the polygon,
        // that to the multipolygon, and that to the feature. None of them may be destroyed here;
        // destroying the feature frees the whole chain.
        g.OGR_G_AddGeometryDirectly(poly, line);
      }
      g.OGR_G_AddGeometryDirectly(multi, poly);
    }
    g.OGR_F_SetGeometryDirectly(f, multi);
    const bool made = g.OGR_L_CreateFeature(l, f) == OGRERR_NONE;
    // Comes before the test so that the feature is freed on failure too; the layer has already
    // stored its content.
    g.OGR_F_Destroy(f);
    if (!made) fail();
  }
  if (g.GDALDatasetCommitTransaction(ds.h) != OGRERR_NONE) fail();
  g.GDALClose(ds.h);
  // The destructor of `ds` still runs on return and would otherwise close the same dataset a
  // second time.
  ds.h = nullptr;
}

#endif

}  // namespace mirab65::gis
