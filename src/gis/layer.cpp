// A zone layer read with GDAL's vector API, and the trip ends written as a GeoPackage.
#include "gis/gis.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "base/errors.h"
#include "platform/platform.h"

#if MIRAB65_HAVE_GDAL
#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#endif

namespace mirab65::gis {

#if !MIRAB65_HAVE_GDAL

bool available() { return false; }

ZoneLayer read_zone_layer(const std::filesystem::path&, const std::string& shown, const std::string&) {
  throw Diagnostic(shown + ": this program was built without the GDAL library and cannot read zone layers "
                   "(see mirab65 --version)");
}

void write_trip_ends_gpkg(const ZoneLayer&, const AlternativeResults&, const std::filesystem::path& dir,
                          const std::string& name) {
  throw Diagnostic((dir / name).string() + ": this program was built without the GDAL library");
}

#else

bool available() { return true; }

namespace {

bool same_name(const std::string& a, const char* b) {
  const std::string other = b;
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The polygons of a geometry: a polygon, a multipolygon, or a collection of them.
void add_polygons(OGRGeometryH g, std::vector<Polygon>& out, ZoneLayer& layer) {
  if (!g) return;
  const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(g));
  if (type == wkbPolygon) {
    Polygon polygon;
    for (int r = 0; r < OGR_G_GetGeometryCount(g); ++r) {
      OGRGeometryH ring = OGR_G_GetGeometryRef(g, r);
      Ring points;
      for (int i = 0; i < OGR_G_GetPointCount(ring); ++i) {
        const Point p{OGR_G_GetX(ring, i), OGR_G_GetY(ring, i)};
        points.push_back(p);
        layer.min_x = std::min(layer.min_x, p.x), layer.max_x = std::max(layer.max_x, p.x);
        layer.min_y = std::min(layer.min_y, p.y), layer.max_y = std::max(layer.max_y, p.y);
      }
      if (points.size() >= 3) polygon.push_back(std::move(points));
    }
    if (!polygon.empty()) out.push_back(std::move(polygon));
  } else if (type == wkbMultiPolygon || type == wkbGeometryCollection) {
    for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) add_polygons(OGR_G_GetGeometryRef(g, i), out, layer);
  }
}

// Closes a dataset however its reader ends.
struct Dataset {
  GDALDatasetH h = nullptr;
  ~Dataset() {
    if (h) GDALClose(h);
  }
};

}  // namespace

ZoneLayer read_zone_layer(const std::filesystem::path& path, const std::string& shown, const std::string& field) {
  GDALAllRegister();
  ZoneLayer layer;
  layer.shown = shown;
  Dataset ds;
  ds.h = GDALOpenEx(path.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds.h) throw Diagnostic(shown + ": cannot read the zone layer (a shapefile, GeoPackage or GeoJSON)");
  OGRLayerH l = GDALDatasetGetLayerCount(ds.h) > 0 ? GDALDatasetGetLayer(ds.h, 0) : nullptr;
  if (!l) throw Diagnostic(shown + ": the file holds no layer");
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(l);
  int index = -1;
  std::string names;
  for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
    const char* name = OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i));
    names += (names.empty() ? "" : ", ") + std::string(name);
    if (index < 0 && same_name(field, name)) index = i;
  }
  if (index < 0)
    throw Diagnostic(shown + ": the zone layer has no field '" + field + "' (its fields: " + names +
                     "); name the field of the zone numbers with --zone-field");
  layer.field = OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, index));
  if (OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(l)) {
    char* wkt = nullptr;
    if (OSRExportToWkt(srs, &wkt) == OGRERR_NONE && wkt) layer.srs_wkt = wkt;
    CPLFree(wkt);
    layer.geographic = OSRIsGeographic(srs) != 0;
  }
  layer.min_x = layer.min_y = std::numeric_limits<double>::max();
  layer.max_x = layer.max_y = std::numeric_limits<double>::lowest();
  OGR_L_ResetReading(l);
  while (OGRFeatureH f = OGR_L_GetNextFeature(l)) {
    const char* text = OGR_F_IsFieldSetAndNotNull(f, index) ? OGR_F_GetFieldAsString(f, index) : "";
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (!*text || *end || value != static_cast<double>(static_cast<long>(value)) || value < 1 || value > 99999) {
      ++layer.without_zone;
    } else {
      add_polygons(OGR_F_GetGeometryRef(f), layer.zones[static_cast<int>(value)], layer);
    }
    OGR_F_Destroy(f);
  }
  if (layer.min_x > layer.max_x) layer.min_x = layer.max_x = layer.min_y = layer.max_y = 0;
  return layer;
}

void write_trip_ends_gpkg(const ZoneLayer& layer, const AlternativeResults& r, const std::filesystem::path& dir,
                          const std::string& name) {
  GDALAllRegister();
  const std::string where = (dir / platform::path_of(name)).string();
  const auto fail = [&] { throw Diagnostic(where + ": cannot write the GeoPackage"); };
  GDALDriverH driver = GDALGetDriverByName("GPKG");
  if (!driver) fail();
  std::error_code ec;
  std::filesystem::remove(dir / platform::path_of(name), ec);
  Dataset ds;
  ds.h = GDALCreate(driver, where.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  if (!ds.h) fail();
  OGRSpatialReferenceH srs = nullptr;
  if (!layer.srs_wkt.empty()) {
    srs = OSRNewSpatialReference(layer.srs_wkt.c_str());
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  }
  // No spatial index: a layer of a few thousand zones draws at once without one, and building it
  // would cost more than the rest of the file.
  const char* options[] = {"SPATIAL_INDEX=NO", nullptr};
  OGRLayerH l = GDALDatasetCreateLayer(ds.h, "trip_ends", srs, wkbMultiPolygon, const_cast<char**>(options));
  if (srs) OSRRelease(srs);
  if (!l) fail();
  std::vector<std::string> columns{"zone", "kind", "area_type"};
  for (size_t k = 1; k <= 12; ++k) {
    std::string code(kPurposeCodes[k]);
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    columns.push_back(code + "_productions");
    columns.push_back(code + "_attractions");
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    OGRFieldDefnH fd = OGR_Fld_Create(columns[i].c_str(), i == 1 ? OFTString : OFTInteger);
    const bool made = OGR_L_CreateField(l, fd, TRUE) == OGRERR_NONE;
    OGR_Fld_Destroy(fd);
    if (!made) fail();
  }
  GDALDatasetStartTransaction(ds.h, FALSE);
  for (const ZoneResult& z : r.zones) {
    const auto shape = layer.zones.find(z.zone);
    if (shape == layer.zones.end()) continue;
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(l));
    OGR_F_SetFieldInteger(f, 0, z.zone);
    OGR_F_SetFieldString(f, 1, z.station ? "station" : "internal");
    if (!z.station) OGR_F_SetFieldInteger(f, 2, z.area_type);
    for (size_t k = 1; k <= 12; ++k) {
      OGR_F_SetFieldInteger(f, static_cast<int>(1 + 2 * k), z.productions[k]);
      OGR_F_SetFieldInteger(f, static_cast<int>(2 + 2 * k), z.attractions[k]);
    }
    OGRGeometryH multi = OGR_G_CreateGeometry(wkbMultiPolygon);
    for (const Polygon& polygon : shape->second) {
      OGRGeometryH poly = OGR_G_CreateGeometry(wkbPolygon);
      for (const Ring& ring : polygon) {
        OGRGeometryH line = OGR_G_CreateGeometry(wkbLinearRing);
        for (const Point& p : ring) OGR_G_AddPoint_2D(line, p.x, p.y);
        OGR_G_AddGeometryDirectly(poly, line);
      }
      OGR_G_AddGeometryDirectly(multi, poly);
    }
    OGR_F_SetGeometryDirectly(f, multi);
    const bool made = OGR_L_CreateFeature(l, f) == OGRERR_NONE;
    OGR_F_Destroy(f);
    if (!made) fail();
  }
  if (GDALDatasetCommitTransaction(ds.h) != OGRERR_NONE) fail();
  GDALClose(ds.h);
  ds.h = nullptr;
}

#endif

}  // namespace mirab65::gis
