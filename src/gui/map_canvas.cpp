/*
 * A map widget the user picks an area on: it draws the tiles MapTiles holds for the current
 * MapView, a water overlay, a tile-state image, the 8-tile block grid with the picked blocks
 * tinted, and the area being drawn. Each change of the view goes through viewChanged, which tells
 * the tile source which tiles are now shown and repaints; each tile that arrives later repaints
 * again. Mouse and keys edit the corner list points_ and the closed_ flag, and every such edit
 * emits areaChanged, while Enter on a finished area emits useAsked.
 */
#include "gui/map_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

#include "core/tiles/overview.h"

namespace ts {

namespace {

const QColor failedGrey(128, 128, 128);   // a tile the map cannot get
const QColor waitingGrey(224, 224, 224);  // a tile still on its way
const QColor outsideWorld(48, 48, 48);
const QColor areaLine(255, 0, 255);
const QColor areaFill(255, 0, 255, 48);
const QColor blockTint(0, 160, 255, 72);

// A drag starts once the mouse has moved this far with the button down; less is a click.
constexpr double dragDistance = 4;
constexpr int panStep = 128;  // pixels an arrow key pans

}  // namespace

// Strong focus lets the arrow, zoom, Enter, Backspace and Escape keys reach the canvas; the
// opaque-paint attribute holds because paintEvent fills the whole rectangle first.
MapCanvas::MapCanvas(MapTiles& tiles, QWidget* parent) : QWidget(parent), tiles_(tiles) {
    setObjectName(QStringLiteral("MapCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(256, 256);
    connect(&tiles_, &MapTiles::arrived, this, qOverload<>(&QWidget::update));
}

// The canvas keeps its own size whatever size the given view has, and the latitude is clamped to
// it before the tiles are requested.
void MapCanvas::setView(const MapView& view) {
    view_ = view;
    view_.width = width();
    view_.height = height();
    view_.clampY();
    viewChanged();
}

// A lower limit also zooms out at once around the middle: at zoom 18 with a new highest of 16 the
// view moves two steps out.
void MapCanvas::setHighestZoom(int zoom) {
    highest_ = std::clamp(zoom, mapMinZoom, mapMaxZoom);
    if (view_.zoom > highest_) zoomBy(highest_ - view_.zoom, QPointF(width() / 2.0, height() / 2.0));
}

void MapCanvas::clearArea() {
    points_.clear();
    closed_ = false;
    rectangleFrom_.reset();
    emit areaChanged();
    update();
}

void MapCanvas::setPicked(std::optional<PickedTiles> picked) {
    picked_ = std::move(picked);
    update();
}

void MapCanvas::setStates(const QImage& states, const TileStrip& strip) {
    states_ = states;
    statesStrip_ = strip;
    update();
}

// The tile source is asked for exactly the tiles of the view, each passed through wrapped, the
// same form paintTiles looks them up in.
void MapCanvas::viewChanged() {
    tiles_.want([this] {
        std::vector<Tile> shown;
        for (const Tile& t : view_.tiles()) shown.push_back(wrapped(t));
        return shown;
    }());
    update();
}

// zoomAt keeps the point under the mouse in place and stops at the limits; at a limit the zoom
// stays the same and nothing is requested again.
void MapCanvas::zoomBy(int steps, QPointF at) {
    const int before = view_.zoom;
    view_.zoomAt(view_.zoom + steps, at.x(), at.y(), mapMinZoom, highest_);
    if (view_.zoom != before) viewChanged();
}

// --- Painting ---

QRectF MapCanvas::worldRect(double left, double top, double right, double bottom, int zoom) const {
    // A rectangle given in world pixels of another zoom is scaled by 2 to the power of the
    // difference: a zoom-15 block of 2048 pixels is 512 pixels wide at view zoom 13.
    const double scale = std::ldexp(1.0, view_.zoom - zoom);
    const PixelPoint a = view_.screenOf(PixelPoint{left * scale, top * scale});
    const PixelPoint b = view_.screenOf(PixelPoint{right * scale, bottom * scale});
    return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

// Each place in the view gets its own tile, or a grey for one that failed, or the matching part of
// a loaded tile up to four zoom levels coarser, or a light grey while nothing is loaded.
void MapCanvas::paintTiles(QPainter& painter) {
    for (const Tile& t : view_.tiles()) {
        const PixelPoint at = view_.screenOf(PixelPoint{t.x * 256.0, t.y * 256.0});
        const QRectF target(at.x, at.y, 256, 256);
        const Tile shown = wrapped(t);
        if (const QPixmap* picture = tiles_.picture(shown)) {
            painter.drawPixmap(target.topLeft(), *picture);
            continue;
        }
        if (tiles_.failed(shown)) {
            painter.fillRect(target, failedGrey);
            continue;
        }
        // While the tile is on its way, a coarser one already loaded stands in for it.
        bool drawn = false;
        Tile parent = shown;
        for (int up = 1; up <= 4 && parent.zoom > mapMinZoom && !drawn; ++up) {
            parent = parent.parent();
            if (const QPixmap* picture = tiles_.picture(parent)) {
                // The child covers 1/2^up of the parent's side: with up = 2 a part is 64 pixels,
                // and the tile x = 13 under parent x = 3 starts 13 - 12 = 1 part, 64 pixels, into
                // it.
                const double part = 256.0 / (1 << up);
                const QRectF source((shown.x - (parent.x << up)) * part, (shown.y - (parent.y << up)) * part, part,
                                    part);
                painter.drawPixmap(target, *picture, source);
                drawn = true;
            }
        }
        if (!drawn) painter.fillRect(target, waitingGrey);
    }
}

void MapCanvas::paintGrid(QPainter& painter) {
    // The world repeats east and west, so the overlays are drawn once per copy in view: a view
    // whose left edge is at world x = -100 lies partly in copy -1.
    const double world = MapView::worldSize(view_.zoom);
    const PixelPoint topLeft = view_.worldOf(0, 0), bottomRight = view_.worldOf(width(), height());
    // Every copy of the world in the view, by the offset of its west edge.
    const auto firstCopy = static_cast<int>(std::floor(topLeft.x / world));
    const auto lastCopy = static_cast<int>(std::floor(bottomRight.x / world));
    const auto eachCopy = [&](auto&& draw) {
        for (int copy = firstCopy; copy <= lastCopy; ++copy) {
            painter.save();
            painter.translate(copy * world, 0);
            draw();
            painter.restore();
        }
    };
    // The state image spans the tiles of its strip, drawn at the strip's own zoom and scaled to
    // the view's.
    if (!states_.isNull()) {
        const TileStrip& s = statesStrip_;
        const QRectF target = worldRect(s.cols.first * 256.0, s.rows.first * 256.0, (s.cols.last + 1) * 256.0,
                                        (s.rows.last + 1) * 256.0, s.zoom);
        eachCopy([&] { painter.drawImage(target, states_); });
    }
    if (view_.zoom < gridZoom) return;
    if (picked_ && picked_->count > 0) {
        const TileArea& a = picked_->area;
        // Blocks are 8 tiles of zoom 15 on each side; the integer division leaves out any last row
        // of fewer than 8 tiles.
        const std::int32_t columns = picked_->blockColumns(), rows = (a.ymax - a.ymin + 1) / 8;
        eachCopy([&] {
            for (std::int32_t r = 0; r < rows; ++r) {
                for (std::int32_t c = 0; c < columns; ++c) {
                    if (!picked_->builds(c, r)) continue;
                    const double x = (a.xmin + 8 * c) * 256.0, y = (a.ymin + 8 * r) * 256.0;
                    const QRectF block = worldRect(x, y, x + 2048, y + 2048, 15);
                    // The test is made after the copy's translation, so only blocks that reach the
                    // widget are filled.
                    if (painter.transform().mapRect(block).intersects(rect())) painter.fillRect(block, blockTint);
                }
            }
        });
    }
    // The grid follows the zoom-15 blocks: 2048 pixels at zoom 15, 8192 at zoom 17, 512 at zoom
    // 13.
    const double block = 2048 * std::ldexp(1.0, view_.zoom - 15);
    painter.setPen(QPen(QColor::fromRgb(overviewGrid), 1));
    for (double x = std::floor(topLeft.x / block) * block; x <= bottomRight.x; x += block) {
        // Rounding and half a pixel put each 1-pixel line on whole pixels, so it is drawn sharp.
        const double sx = std::round(view_.screenOf(PixelPoint{x, 0}).x) + 0.5;
        painter.drawLine(QPointF(sx, 0), QPointF(sx, height()));
    }
    // The world does not repeat north and south, so horizontal lines stay between its top and
    // bottom edge.
    for (double y = std::max(0.0, std::floor(topLeft.y / block) * block); y <= std::min(bottomRight.y, world);
         y += block) {
        const double sy = std::round(view_.screenOf(PixelPoint{0, y}).y) + 0.5;
        painter.drawLine(QPointF(0, sy), QPointF(width(), sy));
    }
}

void MapCanvas::paintArea(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(areaLine, 2));
    // While a Shift rectangle is being dragged it replaces the polygon, from its anchored corner
    // to the mouse's last position.
    if (rectangleFrom_) {
        const PixelPoint from = view_.screenOf(*rectangleFrom_);
        painter.fillRect(QRectF(QPointF(from.x, from.y), lastAt_).normalized(), areaFill);
        painter.drawRect(QRectF(QPointF(from.x, from.y), lastAt_).normalized());
        return;
    }
    QPolygonF shape;
    for (const GeoPoint& p : points_) {
        const PixelPoint s = view_.screenOf(p);
        shape << QPointF(s.x, s.y);
    }
    if (closed_) {
        QPainterPath path;
        path.addPolygon(shape);
        path.closeSubpath();
        painter.fillPath(path, areaFill);
        painter.drawPath(path);
    } else {
        painter.drawPolyline(shape);
    }
    // Each corner gets a white dot, also in an open polygon.
    painter.setBrush(Qt::white);
    for (const QPointF& p : shape) painter.drawEllipse(p, 3.5, 3.5);
}

void MapCanvas::setWater(AreaRings water) {
    water_ = std::move(water);
    update();
}

// Each water ring as drawn on the screen; islands are left clear by the winding of their rings.
void MapCanvas::paintWater(QPainter& painter) {
    if (water_.empty()) return;
    QPainterPath path;
    // With odd-even filling, a place inside two rings stays clear, such as an island ring inside a
    // lake ring.
    path.setFillRule(Qt::OddEvenFill);
    for (const AreaRing& ring : water_) {
        QPolygonF shape;
        for (const GeoPoint& p : ring.points) {
            const PixelPoint s = view_.screenOf(p);
            shape << QPointF(s.x, s.y);
        }
        path.addPolygon(shape);
        path.closeSubpath();
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint(overviewWater);
    tint.setAlpha(90);
    painter.fillPath(path, tint);
    painter.setPen(QPen(QColor(overviewWater), 1.5));
    painter.drawPath(path);
    painter.restore();
}

// Later layers lie over earlier ones: the dark ground shows only where no tile is drawn, and the
// area is on top.
void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), outsideWorld);
    paintTiles(painter);
    paintWater(painter);
    paintGrid(painter);
    paintArea(painter);
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    view_.width = width();
    view_.height = height();
    view_.clampY();
    viewChanged();
}

// --- Input ---

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    // Shift starts a rectangle and drops the polygon at once; otherwise the press only records
    // where a click or drag began.
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position();
    lastAt_ = event->position();
    dragging_ = false;
    if (event->modifiers() & Qt::ShiftModifier) {
        rectangleFrom_ = view_.geoOf(event->position().x(), event->position().y());
        points_.clear();
        closed_ = false;
        emit areaChanged();
    }
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF at = event->position();
    if (rectangleFrom_) {
        lastAt_ = at;
        update();
        return;
    }
    // Below four pixels from the press it is still a click: a move from (10, 10) to (12, 11) does
    // not pan.
    if (!dragging_ && QLineF(*pressAt_, at).length() < dragDistance) return;
    dragging_ = true;
    // Panning by the move since the last event keeps the map under the mouse.
    view_.pan(at.x() - lastAt_.x(), at.y() - lastAt_.y());
    lastAt_ = at;
    viewChanged();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return;
    const QPointF at = event->position();
    // A rectangle becomes a closed four-corner area; a click that did not drag adds a corner, and
    // starts a new area when the last one was closed.
    if (rectangleFrom_) {
        const GeoPoint a = *rectangleFrom_, b = view_.geoOf(at.x(), at.y());
        rectangleFrom_.reset();
        points_ = {a, {b.lon, a.lat}, b, {a.lon, b.lat}};
        closed_ = true;
        emit areaChanged();
    } else if (!dragging_) {
        if (closed_) {
            points_.clear();
            closed_ = false;
        }
        points_.push_back(view_.geoOf(at.x(), at.y()));
        emit areaChanged();
    }
    pressAt_.reset();
    dragging_ = false;
    update();
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The first click of the double click placed the last corner; where the system sends no
    // such click first, the double click places it.
    if (closed_) return;
    const PixelPoint last = points_.empty() ? PixelPoint{-1e9, -1e9} : view_.screenOf(points_.back());
    if (QLineF(QPointF(last.x, last.y), event->position()).length() >= dragDistance) {
        points_.push_back(view_.geoOf(event->position().x(), event->position().y()));
    }
    if (!points_.empty()) {
        closed_ = true;
        emit areaChanged();
        update();
    }
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    // Wheel deltas add up until they reach 120 a step: three touchpad events of 40 make one step
    // on the third, and -200 gives one step out with -80 kept.
    wheelRest_ += event->angleDelta().y();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    if (steps != 0) zoomBy(steps, event->position());
    event->accept();
}

void MapCanvas::keyPressEvent(QKeyEvent* event) {
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomBy(1, middle);
            break;
        case Qt::Key_Minus:
            zoomBy(-1, middle);
            break;
        case Qt::Key_Left:
            // The arrow keys move the map as a drag of 128 pixels would: Left moves the map to the
            // right and shows what lies west.
            view_.pan(panStep, 0);
            viewChanged();
            break;
        case Qt::Key_Right:
            view_.pan(-panStep, 0);
            viewChanged();
            break;
        case Qt::Key_Up:
            view_.pan(0, panStep);
            viewChanged();
            break;
        case Qt::Key_Down:
            view_.pan(0, -panStep);
            viewChanged();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The first Enter closes an open area; on a closed or empty one Enter asks for the
            // area to be used.
            if (!closed_ && !points_.empty()) {
                closed_ = true;
                emit areaChanged();
                update();
            } else {
                emit useAsked();
            }
            break;
        case Qt::Key_Backspace:
            // Taking away a corner always reopens the area, so Enter or a double click closes it
            // again.
            if (!points_.empty()) {
                points_.pop_back();
                closed_ = false;
                emit areaChanged();
                update();
            }
            break;
        case Qt::Key_Escape:
            clearArea();
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace ts
