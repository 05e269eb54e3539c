/*
 * Collects water polygons from an OpenStreetMap extract by streaming it three times through
 * libosmium, one object kind per pass. The relation pass keeps water multipolygons and the ids of
 * their member ways; the way pass keeps the node lists of those members and of closed tagged water
 * ways, registering every node needed in NodePlaces; the node pass fills in only those nodes'
 * places. Ways then become single rings, and relations are stitched into closed rings with each
 * island placed after the outer ring holding it. A feature with anything missing is counted rather
 * than kept, and a libosmium exception becomes a problem text with no rings.
 */
#include "core/import/osm_water.h"

#include <algorithm>
#include <cstring>
#include <osmium/io/detail/xml_input_format.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/xml_input.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/relation.hpp>
#include <osmium/osm/way.hpp>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/platform/native_path.h"

namespace ts {

namespace {

bool tagIs(const osmium::TagList& tags, const char* key, std::initializer_list<const char*> values) {
    // A missing tag gives a null value; values are compared exactly, letter case included.
    const char* value = tags[key];
    if (!value) return false;
    return std::any_of(values.begin(), values.end(), [&](const char* v) { return std::strcmp(value, v) == 0; });
}

bool isWater(const osmium::TagList& tags) {
    return tagIs(tags, "natural", {"water"}) || tagIs(tags, "waterway", {"riverbank", "dock"}) ||
           tagIs(tags, "landuse", {"reservoir", "basin"});
}

using NodeIds = std::vector<osmium::object_id_type>;

// Holds only way ids and roles; the geometry is resolved after the node pass.
struct WaterRelation {
    osmium::object_id_type id = 0;
    std::vector<std::pair<osmium::object_id_type, bool>> ways;  // member way, whether inner
};

// The node places of the features kept: their ids sorted, and the place of each (invalid until read).
class NodePlaces {
public:
    // The same node may be wanted many times; seal removes the repeats.
    void want(const NodeIds& ids) { ids_.insert(ids_.end(), ids.begin(), ids.end()); }
    // seal must come after every want and before any offer or points, since both look ids up by
    // binary search in the sorted list; each place starts as an invalid Location.
    void seal() {
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
        ids_.shrink_to_fit();
        places_.assign(ids_.size(), osmium::Location{});
    }
    // Nodes that no kept feature needs are ignored.
    void offer(osmium::object_id_type id, osmium::Location place) {
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (it != ids_.end() && *it == id) places_[std::size_t(it - ids_.begin())] = place;
    }
    // The points of a node list; nothing when a node is missing from the file.
    std::optional<std::vector<GeoPoint>> points(const NodeIds& nodes) const {
        std::vector<GeoPoint> points;
        points.reserve(nodes.size());
        for (const osmium::object_id_type id : nodes) {
            const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
            // A node never wanted, or wanted but absent from the file so its place stays invalid,
            // makes the whole list fail.
            if (it == ids_.end() || *it != id) return std::nullopt;
            const osmium::Location place = places_[std::size_t(it - ids_.begin())];
            if (!place.valid()) return std::nullopt;
            points.push_back({place.lon(), place.lat()});
        }
        return points;
    }

private:
    NodeIds ids_;
    std::vector<osmium::Location> places_;
};

template <typename Visit>
void stream(const QString& path, osmium::osm_entity_bits::type kinds, Visit visit) {
    // The reader decodes only the given object kind, so each pass skips the others.
    osmium::io::Reader reader{osmium::io::File{nativePath(path).string()}, kinds};
    while (osmium::memory::Buffer buffer = reader.read()) {
        for (const osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) visit(object);
    }
    reader.close();
}

// Joins way node lists into closed rings by their end nodes; nothing when one does not close.
std::optional<std::vector<NodeIds>> closedRings(std::vector<NodeIds> parts) {
    std::vector<NodeIds> rings;
    while (!parts.empty()) {
        NodeIds ring = std::move(parts.back());
        parts.pop_back();
        // A one-node ring has front equal to back but still must grow; an empty part can never
        // close.
        while (ring.size() < 2 || ring.front() != ring.back()) {
            if (ring.empty()) return std::nullopt;
            const auto next = std::find_if(parts.begin(), parts.end(), [&](const NodeIds& p) {
                return !p.empty() && (p.front() == ring.back() || p.back() == ring.back());
            });
            if (next == parts.end()) return std::nullopt;
            if (next->front() != ring.back()) std::reverse(next->begin(), next->end());
            // The joined part's first node equals the ring's last, so it is skipped.
            ring.insert(ring.end(), next->begin() + 1, next->end());
            parts.erase(next);
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

// Even-odd test: each edge whose latitude span holds p and whose crossing lies east of p flips the
// result. The span check also keeps b.lat - a.lat from being zero.
bool inside(const GeoPoint& p, const std::vector<GeoPoint>& ring) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const GeoPoint a = ring[i], b = ring[j];
        if ((a.lat > p.lat) != (b.lat > p.lat) && p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon)
            in = !in;
    }
    return in;
}

}  // namespace

bool isOsmFile(const QString& path) {
    const QString lower = path.toLower();
    // ".osm.pbf" is covered by the ".pbf" ending.
    return lower.endsWith(QLatin1String(".osm")) || lower.endsWith(QLatin1String(".pbf"));
}

OsmWater osmWater(const QString& path, const GeoBox& box) {
    OsmWater result;
    try {
        // Relations first: the ways they need come before them in the file.
        std::vector<WaterRelation> relations;
        std::unordered_set<osmium::object_id_type> memberWays;
        stream(path, osmium::osm_entity_bits::relation, [&](const osmium::OSMObject& object) {
            const auto& relation = static_cast<const osmium::Relation&>(object);
            // The water tag must be on the relation itself, beside type=multipolygon.
            if (!tagIs(relation.tags(), "type", {"multipolygon"}) || !isWater(relation.tags())) return;
            WaterRelation water{relation.id(), {}};
            for (const osmium::RelationMember& member : relation.members()) {
                // Node and relation members are skipped.
                if (member.type() != osmium::item_type::way) continue;
                // Any role other than "inner", including an empty one, counts as outer.
                water.ways.emplace_back(member.ref(), std::strcmp(member.role(), "inner") == 0);
                memberWays.insert(member.ref());
            }
            relations.push_back(std::move(water));
        });

        std::vector<std::pair<osmium::object_id_type, NodeIds>> waterWays;
        std::unordered_map<osmium::object_id_type, NodeIds> members;
        NodePlaces places;
        stream(path, osmium::osm_entity_bits::way, [&](const osmium::OSMObject& object) {
            const auto& way = static_cast<const osmium::Way&>(object);
            const bool member = memberWays.count(way.id()) > 0;
            // A tagged way that is also a relation's ring is taken once, as the relation's.
            if (!member && !(isWater(way.tags()) && way.nodes().size() >= 4 && way.nodes().is_closed())) return;
            NodeIds nodes;
            nodes.reserve(way.nodes().size());
            for (const osmium::NodeRef& ref : way.nodes()) nodes.push_back(ref.ref());
            // Every node of a kept way is registered before seal.
            places.want(nodes);
            if (member) {
                members.emplace(way.id(), std::move(nodes));
            } else {
                waterWays.emplace_back(way.id(), std::move(nodes));
            }
        });
        // The member ids are no longer needed once the ways have been read.
        memberWays = {};
        places.seal();
        stream(path, osmium::osm_entity_bits::node, [&](const osmium::OSMObject& object) {
            const auto& node = static_cast<const osmium::Node&>(object);
            places.offer(node.id(), node.location());
        });

        // Only the outer ring's box is tested; the holes after it follow its fate.
        const auto keep = [&](std::vector<AreaRing> polygon) {
            if (ringBox(polygon.front()).meets(box))
                result.rings.insert(result.rings.end(), polygon.begin(), polygon.end());
        };
        for (const auto& [id, nodes] : waterWays) {
            auto points = places.points(nodes);
            if (!points) {
                // A feature cut off is counted whether or not it would have met the box.
                ++result.incomplete;
                continue;
            }
            // The ring keeps the way's closing node repeated at its end.
            keep({AreaRing{QStringLiteral("way %1").arg(id), false, std::move(*points)}});
        }
        for (const WaterRelation& relation : relations) {
            const QString name = QStringLiteral("relation %1").arg(relation.id);
            std::vector<NodeIds> outerParts, innerParts;
            bool whole = true;
            for (const auto& [way, inner] : relation.ways) {
                const auto it = members.find(way);
                // A member way absent from the extract makes the relation incomplete.
                if (it == members.end()) {
                    whole = false;
                    break;
                }
                (inner ? innerParts : outerParts).push_back(it->second);
            }
            const auto outers = whole ? closedRings(std::move(outerParts)) : std::nullopt;
            const auto inners = whole ? closedRings(std::move(innerParts)) : std::nullopt;
            std::vector<std::vector<AreaRing>> polygons;
            // A relation needs at least one closed outer ring; no inner ways gives an empty,
            // accepted list.
            whole = outers && inners && !outers->empty();
            for (std::size_t i = 0; whole && i < outers->size(); ++i) {
                auto points = places.points((*outers)[i]);
                whole = points.has_value();
                if (whole) polygons.push_back({AreaRing{name, false, std::move(*points)}});
            }
            for (std::size_t i = 0; whole && i < inners->size(); ++i) {
                auto points = places.points((*inners)[i]);
                whole = points.has_value();
                if (!whole) break;
                // An island goes after the outer ring that holds it.
                auto holder = std::find_if(polygons.begin(), polygons.end(), [&](const std::vector<AreaRing>& p) {
                    // Only the island's first point is tested against each outer ring.
                    return inside(points->front(), p.front().points);
                });
                // An island inside no outer ring goes with the first polygon.
                if (holder == polygons.end()) holder = polygons.begin();
                holder->push_back(AreaRing{name, true, std::move(*points)});
            }
            if (!whole) {
                ++result.incomplete;
                continue;
            }
            for (std::vector<AreaRing>& polygon : polygons) keep(std::move(polygon));
        }
    } catch (const osmium::xml_error& error) {
        return {{}, 0, QStringLiteral("line %1: %2").arg(error.line).arg(QString::fromStdString(error.error_string))};
    } catch (const std::exception& error) {
        return {{}, 0, QStringLiteral("the extract cannot be read: %1").arg(QString::fromStdString(error.what()))};
    }
    return result;
}

}  // namespace ts
