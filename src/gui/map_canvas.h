#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/geo/map_view.h"
#include "core/geo/tile_steps.h"
#include "core/import/picked_area.h"
#include "gui/map_tiles.h"

namespace ts {

// The map itself: the tiles of the view, the block grid, the drawn area and the tile states.
// Drag pans, the wheel and + / - zoom, arrow keys pan; Shift+drag draws a rectangle, clicks
// place the corners of a polygon, a double click or Enter closes it, Backspace takes back the last
// corner, Escape clears. Enter on a closed area, like "Use area", asks for it to be used.
class MapCanvas : public QWidget {
    Q_OBJECT
public:
    MapCanvas(MapTiles& tiles, QWidget* parent = nullptr);

    const MapView& view() const { return view_; }
    void setView(const MapView& view);
    void setHighestZoom(int zoom);
    int highestZoom() const { return highest_; }

    // The drawn corners in degrees (longitudes as drawn), and whether the area is closed.
    const std::vector<GeoPoint>& points() const { return points_; }
    bool closed() const { return closed_; }
    void clearArea();

    // What the closed area would build, tinted from zoom 11 up; nothing: no tint.
    void setPicked(std::optional<PickedTiles> picked);
    // The tile states of the window's current area: one pixel a tile of `strip`; null: none shown.
    void setStates(const QImage& states, const TileStrip& strip);
    // The water polygons (--water, WATER=) drawn over the tiles; empty: none.
    void setWater(AreaRings water);

    // Zoom from which the block grid of zoom 15 shows.
    static constexpr int gridZoom = 11;

signals:
    void areaChanged();  // a corner added or taken back, the area closed or cleared
    void useAsked();     // Enter on a closed area

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void viewChanged();
    void zoomBy(int steps, QPointF at);
    void paintTiles(QPainter& painter);
    void paintGrid(QPainter& painter);
    void paintArea(QPainter& painter);
    void paintWater(QPainter& painter);
    QRectF worldRect(double left, double top, double right, double bottom, int zoom) const;

    MapTiles& tiles_;
    MapView view_;
    int highest_ = mapMaxZoom;
    std::vector<GeoPoint> points_;
    bool closed_ = false;
    // A press of the left button: where, and whether it has become a drag or a rectangle.
    std::optional<QPointF> pressAt_;
    QPointF lastAt_;
    bool dragging_ = false;
    std::optional<GeoPoint> rectangleFrom_;
    int wheelRest_ = 0;
    std::optional<PickedTiles> picked_;
    QImage states_;
    TileStrip statesStrip_;
    AreaRings water_;
};

}  // namespace ts
