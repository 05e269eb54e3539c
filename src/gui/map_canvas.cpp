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
const QColor faultMark(200, 40, 40);
const QColor areaLine(255, 0, 255);
const QColor areaFill(255, 0, 255, 48);
const QColor blockTint(0, 160, 255, 72);

// A drag starts once the mouse has moved this far with the button down; less is a click.
constexpr double dragDistance = 4;
// A press this close to a corner or to the middle of a side takes hold of it.
constexpr double handleReach = 7;
// Steps Ctrl+Z can take back.
constexpr std::size_t undoSteps = 200;
constexpr int panStep = 128;  // pixels an arrow key pans

}  // namespace

MapCanvas::MapCanvas(MapTiles& tiles, QWidget* parent) : QWidget(parent), tiles_(tiles) {
    setObjectName(QStringLiteral("MapCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(256, 256);
    setMouseTracking(true);  // the pointer shows where a corner can be taken hold of
    connect(&tiles_, &MapTiles::arrived, this, qOverload<>(&QWidget::update));
}

void MapCanvas::setView(const MapView& view) {
    view_ = view;
    view_.width = width();
    view_.height = height();
    view_.clampY();
    viewChanged();
}

void MapCanvas::setHighestZoom(int zoom) {
    highest_ = std::clamp(zoom, mapMinZoom, mapMaxZoom);
    if (view_.zoom > highest_) zoomBy(highest_ - view_.zoom, QPointF(width() / 2.0, height() / 2.0));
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

void MapCanvas::setAttribution(const QString& text) {
    attribution_ = text;
    update();
}

void MapCanvas::viewChanged() {
    tiles_.want([this] {
        std::vector<Tile> shown;
        for (const Tile& t : view_.tiles()) shown.push_back(wrapped(t));
        return shown;
    }());
    update();
}

void MapCanvas::remember() {
    undo_.push_back({points_, closed_});
    if (undo_.size() > undoSteps) undo_.erase(undo_.begin());
}

void MapCanvas::undo() {
    if (undo_.empty()) return;
    points_ = std::move(undo_.back().points);
    closed_ = undo_.back().closed;
    undo_.pop_back();
    emit areaChanged();
    update();
}

QPointF MapCanvas::screenOf(const GeoPoint& point) const {
    const PixelPoint s = view_.screenOf(point);
    return {s.x, s.y};
}

QPointF MapCanvas::sideMiddle(std::size_t side) const {
    return (screenOf(points_[side]) + screenOf(points_[(side + 1) % points_.size()])) / 2;
}

std::optional<std::size_t> MapCanvas::cornerAt(QPointF at) const {
    std::optional<std::size_t> nearest;
    double best = handleReach;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const double distance = QLineF(screenOf(points_[i]), at).length();
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

std::optional<std::size_t> MapCanvas::sideAt(QPointF at) const {
    if (!closed_) return std::nullopt;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (QLineF(sideMiddle(i), at).length() <= handleReach) return i;
    }
    return std::nullopt;
}

void MapCanvas::zoomBy(int steps, QPointF at) {
    const int before = view_.zoom;
    view_.zoomAt(view_.zoom + steps, at.x(), at.y(), mapMinZoom, highest_);
    if (view_.zoom != before) viewChanged();
}

// --- Painting ---

QRectF MapCanvas::worldRect(double left, double top, double right, double bottom, int zoom) const {
    const double scale = std::ldexp(1.0, view_.zoom - zoom);
    const PixelPoint a = view_.screenOf(PixelPoint{left * scale, top * scale});
    const PixelPoint b = view_.screenOf(PixelPoint{right * scale, bottom * scale});
    return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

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
            // A tile the service did not answer is crossed out: it may come when asked again.
            if (tiles_.faulted(shown)) {
                painter.setPen(QPen(faultMark, 2));
                painter.drawLine(target.topLeft() + QPointF(96, 96), target.bottomRight() - QPointF(96, 96));
                painter.drawLine(target.topRight() + QPointF(-96, 96), target.bottomLeft() + QPointF(96, -96));
            }
            continue;
        }
        // While the tile is on its way, a coarser one already loaded stands in for it.
        bool drawn = false;
        Tile parent = shown;
        for (int up = 1; up <= 4 && parent.zoom > mapMinZoom && !drawn; ++up) {
            parent = parent.parent();
            if (const QPixmap* picture = tiles_.picture(parent)) {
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
    if (!states_.isNull()) {
        const TileStrip& s = statesStrip_;
        const QRectF target = worldRect(s.cols.first * 256.0, s.rows.first * 256.0, (s.cols.last + 1) * 256.0,
                                        (s.rows.last + 1) * 256.0, s.zoom);
        eachCopy([&] { painter.drawImage(target, states_); });
    }
    if (view_.zoom < gridZoom) return;
    if (picked_ && picked_->count > 0) {
        const TileArea& a = picked_->area;
        const std::int32_t columns = picked_->blockColumns(), rows = (a.ymax - a.ymin + 1) / 8;
        eachCopy([&] {
            for (std::int32_t r = 0; r < rows; ++r) {
                for (std::int32_t c = 0; c < columns; ++c) {
                    if (!picked_->builds(c, r)) continue;
                    const double x = (a.xmin + 8 * c) * 256.0, y = (a.ymin + 8 * r) * 256.0;
                    const QRectF block = worldRect(x, y, x + 2048, y + 2048, 15);
                    if (painter.transform().mapRect(block).intersects(rect())) painter.fillRect(block, blockTint);
                }
            }
        });
    }
    const double block = 2048 * std::ldexp(1.0, view_.zoom - 15);
    painter.setPen(QPen(QColor::fromRgb(overviewGrid), 1));
    for (double x = std::floor(topLeft.x / block) * block; x <= bottomRight.x; x += block) {
        const double sx = std::round(view_.screenOf(PixelPoint{x, 0}).x) + 0.5;
        painter.drawLine(QPointF(sx, 0), QPointF(sx, height()));
    }
    for (double y = std::max(0.0, std::floor(topLeft.y / block) * block); y <= std::min(bottomRight.y, world);
         y += block) {
        const double sy = std::round(view_.screenOf(PixelPoint{0, y}).y) + 0.5;
        painter.drawLine(QPointF(0, sy), QPointF(width(), sy));
    }
}

void MapCanvas::paintArea(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(areaLine, 2));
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
    painter.setBrush(Qt::white);
    for (const QPointF& p : shape) painter.drawEllipse(p, 3.5, 3.5);
    // The middle of each side of a closed area: dragged, it becomes a corner.
    if (closed_ && points_.size() >= 2) {
        painter.setPen(QPen(areaLine, 1));
        painter.setBrush(QColor(255, 255, 255, 160));
        for (std::size_t i = 0; i < points_.size(); ++i) painter.drawEllipse(sideMiddle(i), 2.5, 2.5);
    }
}

void MapCanvas::paintAttribution(QPainter& painter) {
    if (attribution_.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = painter.font();
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = metrics.elidedText(attribution_, Qt::ElideRight, width() - 8);
    const QRect box(width() - metrics.horizontalAdvance(text) - 8, height() - metrics.height() - 2,
                    metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    painter.fillRect(box, QColor(255, 255, 255, 190));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, text);
}

void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), outsideWorld);
    paintTiles(painter);
    paintGrid(painter);
    paintArea(painter);
    paintAttribution(painter);
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    view_.width = width();
    view_.height = height();
    view_.clampY();
    viewChanged();
}

// --- Input ---

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position();
    lastAt_ = event->position();
    dragging_ = false;
    pressedCorner_.reset();
    pressedSide_.reset();
    movingCorner_.reset();
    if (event->modifiers() & Qt::ShiftModifier) {
        // A new rectangle in place of what was drawn, on purpose: Ctrl+Z brings that back.
        remember();
        rectangleFrom_ = view_.geoOf(event->position().x(), event->position().y());
        points_.clear();
        closed_ = false;
        emit areaChanged();
        return;
    }
    pressedCorner_ = cornerAt(event->position());
    if (!pressedCorner_) pressedSide_ = sideAt(event->position());
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (!pressAt_ || !(event->buttons() & Qt::LeftButton)) {
        setCursor(cornerAt(at) || sideAt(at) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    if (rectangleFrom_) {
        lastAt_ = at;
        update();
        return;
    }
    if (!dragging_ && QLineF(*pressAt_, at).length() < dragDistance) return;
    dragging_ = true;
    if (pressedCorner_ || pressedSide_) {
        if (!movingCorner_) {
            remember();
            if (pressedSide_) {
                movingCorner_ = *pressedSide_ + 1;
                points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(*movingCorner_), GeoPoint{});
            } else {
                movingCorner_ = pressedCorner_;
            }
        }
        points_[*movingCorner_] = view_.geoOf(at.x(), at.y());
        update();
        return;
    }
    view_.pan(at.x() - lastAt_.x(), at.y() - lastAt_.y());
    lastAt_ = at;
    viewChanged();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return;
    const QPointF at = event->position();
    if (rectangleFrom_) {
        const GeoPoint a = *rectangleFrom_, b = view_.geoOf(at.x(), at.y());
        rectangleFrom_.reset();
        points_ = {a, {b.lon, a.lat}, b, {a.lon, b.lat}};
        closed_ = true;
        emit areaChanged();
    } else if (movingCorner_) {
        emit areaChanged();
    } else if (!dragging_) {
        if (closed_) {
            emit closedClicked();
        } else if (pressedCorner_ == std::size_t{0} && points_.size() >= 3) {
            remember();
            closed_ = true;
            emit areaChanged();
        } else if (!pressedCorner_) {
            remember();
            points_.push_back(view_.geoOf(at.x(), at.y()));
            emit areaChanged();
        }
    }
    pressAt_.reset();
    dragging_ = false;
    pressedCorner_.reset();
    pressedSide_.reset();
    movingCorner_.reset();
    update();
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    // Away from a polygon being drawn, a double click zooms in, as on web maps. The first click of
    // a double click on an empty map began a polygon of one corner: that corner goes again.
    if (closed_ || points_.empty()) {
        if (!cornerAt(at)) zoomBy(1, at);
        return;
    }
    if (points_.size() == 1 && QLineF(screenOf(points_.back()), at).length() < dragDistance) {
        points_.clear();
        if (!undo_.empty()) undo_.pop_back();
        emit areaChanged();
        zoomBy(1, at);
        update();
        return;
    }
    // The first click of the double click placed the last corner; where the system sends no
    // such click first, the double click places it.
    remember();
    if (!cornerAt(at)) points_.push_back(view_.geoOf(at.x(), at.y()));
    closed_ = true;
    emit areaChanged();
    update();
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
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
            if (!closed_ && !points_.empty()) {
                remember();
                closed_ = true;
                emit areaChanged();
                update();
            } else {
                emit useAsked();
            }
            break;
        case Qt::Key_Backspace:
            if (!points_.empty()) {
                remember();
                points_.pop_back();
                closed_ = false;
                emit areaChanged();
                update();
            }
            break;
        case Qt::Key_Escape:
            if (rectangleFrom_) {
                // A rectangle being drawn is dropped, and what was there before comes back.
                rectangleFrom_.reset();
                pressAt_.reset();
                undo();
            } else if (!points_.empty()) {
                remember();
                points_.clear();
                closed_ = false;
                emit areaChanged();
                update();
            }
            break;
        default:
            if (event->matches(QKeySequence::Undo)) {
                undo();
                break;
            }
            QWidget::keyPressEvent(event);
    }
}

}  // namespace ts
