#include "gui/map_window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "core/app/field_numbers.h"
#include "core/app/paths.h"
#include "core/cache/tile_cache.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_math.h"
#include "core/import/area_import.h"
#include "core/import/area_kml.h"
#include "core/import/kml_import.h"
#include "core/import/scenery_name.h"
#include "core/platform/curl_download.h"
#include "core/platform/file_write.h"
#include "core/platform/web_session.h"
#include "core/shell/run_inputs.h"
#include "core/tiles/map_fetch.h"
#include "core/tiles/overview.h"
#include "core/tiles/provider_choice.h"

namespace ts {

namespace {

const QString title = QStringLiteral("Pick area");
const QString hint = QStringLiteral(
    "Shift+drag: rectangle. Click: corners; double-click, Enter or the first corner closes. Drag a corner to move "
    "it. Backspace: back. Esc: clear. Ctrl+Z: undo.");
const QString closedHint = QStringLiteral(
    "The area is closed: drag a corner to move it, or the middle of a side to add one. Esc clears it, Shift+drag "
    "draws another, Ctrl+Z undoes.");

// The tile states of an area drawn over it: like the overview, missing tiles red, filled ones
// yellow, tiles a polygon run does not fetch dark grey; tiles in the cache stay clear.
constexpr int stateAlpha = 110;
QRgb translucent(QRgb colour) { return qRgba(qRed(colour), qGreen(colour), qBlue(colour), stateAlpha); }

// The size the map opens at, where the screen has room for it.
constexpr QSize preferredSize(1024, 720);
// Room the window's frame and caption take on the screen besides its inside.
constexpr int frameAllowance = 64;

// An overlay of more tiles than this is not drawn: one pixel a tile, it would take too much memory.
constexpr std::int64_t mostStateTiles = std::int64_t{1} << 24;

}  // namespace

MapWindow::MapWindow(const JobState& state, Window& window, WebSession& session,
                     std::function<bool(const QString&)> importKml, std::function<bool()> windowIdle, QWidget* parent)
    : QWidget(parent, Qt::Window),
      state_(state),
      window_(window),
      session_(session),
      importKml_(std::move(importKml)),
      windowIdle_(std::move(windowIdle)),
      host_(window, [this](const QString& text) { say(text); }),
      // While the main window runs a download, the map takes only what the cache holds: a fetch
      // of its own would hold up the run, whose events it would be handled among.
      tiles_([this](const Tile& tile) { return windowIdle_() ? fetch_->fetch(tile) : TileOutcome::cancelled; }),
      canvas_(new MapCanvas(tiles_, this)),
      count_(new QLabel(this)),
      status_(new QLabel(this)),
      states_(new QCheckBox(QStringLiteral("Show tile states"), this)),
      use_(new QPushButton(QStringLiteral("Use area"), this)) {
    setObjectName(QStringLiteral("MapWindow"));
    setWindowTitle(title);
    count_->setObjectName(QStringLiteral("MapCount"));
    status_->setObjectName(QStringLiteral("MapStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setWordWrap(true);  // a long refusal does not widen the window beyond the screen
    use_->setAutoDefault(false);
    use_->setFocusPolicy(Qt::NoFocus);  // the keys stay with the map
    states_->setFocusPolicy(Qt::NoFocus);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_, 1);
    bottom->addWidget(states_);
    bottom->addWidget(use_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(canvas_, 1);
    layout->addLayout(bottom);
    layout->addWidget(status_);

    DownloadLimits limits;
    limits.total = std::chrono::seconds(state_.source.net.timeout);
    downloader_ = std::make_unique<CurlDownload>([this] { host_.yield(); }, limits, 1);
    downloader_->useSession(session_);
    downloader_->cancelWhen([this] { return cancel_; });
    fetch_ = std::make_unique<MapFetch>(*downloader_, source_, RunControl{.cancel = cancel_, .random = random_}, host_,
                                        state_.basedir);

    connect(canvas_, &MapCanvas::areaChanged, this, &MapWindow::areaChanged);
    connect(canvas_, &MapCanvas::useAsked, this, &MapWindow::useArea);
    connect(canvas_, &MapCanvas::closedClicked, this, [this] { say(closedHint); });
    connect(&tiles_, &MapTiles::trouble, this, &MapWindow::tellTrouble);
    connect(use_, &QPushButton::clicked, this, &MapWindow::useArea);
    connect(states_, &QCheckBox::toggled, this, &MapWindow::showStates);
}

MapWindow::~MapWindow() {
    cancel_ = true;
    tiles_.stop();
}

// The window's tile source, with its cache and limits; another cache starts afresh.
void MapWindow::takeSettings() {
    const TileCache cache(state_.basedir, state_.source.cacheId());
    const bool another = cache.dir() != cacheDir_ || state_.source.net.rate != source_.net.rate;
    cacheDir_ = cache.dir();
    source_ = state_.source;
    // A tile the service fails is grey at once rather than asked for again after waits that hold up
    // the tiles behind it; opening the map again asks for it anew.
    source_.net.tries = 1;
    if (another) fetch_->restart();
    tiles_.setCache(cache);
    downloader_->useRules(requestrules(source_));
    if (!source_.builtin) session_.addSites(providerHosts(source_.row));
    // Other imagery: the view's tiles are asked for at once, not when the view next moves.
    if (another && opened_) canvas_->setView(canvas_->view());
    canvas_->setAttribution(source_.builtin ? QStringLiteral("Imagery: %1").arg(state_.service)
                                            : attributionLine(source_.row));
    canvas_->setHighestZoom(source_.builtin ? mapMaxZoom : std::min(source_.row.maxZoom, mapMaxZoom));
    const QString name = source_.row.name;
    setWindowTitle(name.isEmpty() ? title : title + QStringLiteral(" - ") + name);
}

void MapWindow::open() {
    if (!tiles_.fetching()) takeSettings();
    tiles_.retryFailed();
    cancel_ = false;
    if (!opened_) {
        // As large as the main window's screen has room for, up to its usual size (a scaled
        // screen has less), in the middle of it.
        const QRect screen = (parentWidget() ? parentWidget()->screen() : this->screen())->availableGeometry();
        resize(std::min(preferredSize.width(), screen.width() - frameAllowance),
               std::min(preferredSize.height(), screen.height() - frameAllowance));
        move(screen.center() - rect().center());
    }
    show();
    layout()->activate();
    // A new area in the main window since the map last opened on one: the map opens on it.
    QStringList corners;
    for (Field f : {Field::Text1, Field::Text2, Field::Text3, Field::Text4}) corners << window_.text(f);
    const bool newArea = corners != shownCorners_;
    shownCorners_ = corners;
    if (!canvas_->isVisible() || canvas_->view().width == 0 || !opened_ || newArea) {
        opened_ = true;
        MapView view;  // the whole world, centred on 0, 0
        view.centre = {MapView::worldSize(view.zoom) / 2, MapView::worldSize(view.zoom) / 2};
        const auto inputs = runinputs(state_, window_);
        if (inputs && inputs->area.xmax >= inputs->area.xmin) {
            const TileArea& a = inputs->area;
            const LatLon nw = latlonfromtile({15, a.xmin, a.ymin}), se = latlonfromtile({15, a.xmax + 1, a.ymax + 1});
            view = viewOn(nw.lon, nw.lat, se.lon, se.lat, canvas_->width(), canvas_->height(), mapMinZoom,
                          canvas_->highestZoom());
        }
        canvas_->setView(view);
    }
    raise();
    activateWindow();
    canvas_->setFocus(Qt::OtherFocusReason);
    areaChanged();
}

bool MapWindow::event(QEvent* event) {
    // Back from the main window: its mode, border or provider may have changed.
    if (event->type() == QEvent::WindowActivate && opened_) {
        if (!tiles_.fetching()) takeSettings();
        cancel_ = false;
        areaChanged();
    }
    return QWidget::event(event);
}

void MapWindow::hideEvent(QHideEvent* event) {
    // A fetch in flight ends; the map asks for its tiles again when it shows.
    cancel_ = true;
    tiles_.stop();
    QWidget::hideEvent(event);
}

void MapWindow::say(const QString& text) { status_->setText(text); }

AreaMode MapWindow::mode() const { return {state_.polygonmode, window_.quality(), state_.border, state_.feather}; }

void MapWindow::areaChanged() {
    const auto& points = canvas_->points();
    if (!canvas_->closed()) {
        canvas_->setPicked(std::nullopt);
        count_->setText(points.empty() ? QStringLiteral("Tiles: no area drawn")
                                       : QStringLiteral("Tiles: the polygon is open (%1 %2)")
                                             .arg(points.size())
                                             .arg(points.size() == 1 ? "corner" : "corners"));
        say(hint);
        return;
    }
    const PickedArea picked = pickedArea(points);
    if (picked.refusal) {
        canvas_->setPicked(std::nullopt);
        count_->setText(QStringLiteral("Tiles: no area"));
        say(*picked.refusal);
        return;
    }
    const AreaMode m = mode();
    const PickedTiles tiles = pickedTiles(picked.rings, m);
    if (tiles.tooLarge) {
        canvas_->setPicked(std::nullopt);
        count_->setText(QStringLiteral("Tiles: too many"));
        say(QStringLiteral("Refused: ") + tooLargeText);
        return;
    }
    canvas_->setPicked(tiles);
    count_->setText(QStringLiteral("Tiles:%1 in %2 mode").arg(countText(tiles.count), m.polygon ? "polygon" : "box"));
    if (const QString refusal = zoomRefused(); !refusal.isEmpty()) {
        say(QStringLiteral("Refused: ") + refusal);
        return;
    }
    QString use = QStringLiteral("Return or \"Use area\" uses this area.");
    // An area whose download takes days at the run's pace is said to take them, before it is used.
    if (state_.source.net.rate > 0) {
        const double days = static_cast<double>(tiles.count) / state_.source.net.rate / 86400;
        if (days >= 1) {
            use += QStringLiteral(" Its download takes about %1 days at RATE %2.")
                       .arg(days < 10 ? QString::number(days, 'f', 1) : QString::number(std::round(days)))
                       .arg(state_.source.net.rate);
        }
    }
    say(use);
}

// The imagery cannot give the zooms a run of the area needs: the download would refuse it.
QString MapWindow::zoomRefused() const {
    if (state_.source.builtin) return QString();
    const AreaMode m = mode();
    const int main = m.highQuality ? 16 : 15;
    return zoomRefusal(state_.source.row, !m.polygon && m.border > 0 ? 13 : main, main);
}

void MapWindow::tellTrouble(TileOutcome outcome) {
    switch (outcome) {
        case TileOutcome::unwritable:
            say(QStringLiteral("The tile cache cannot be written: the map gets no tiles."));
            break;
        case TileOutcome::insecure:
            say(
                QStringLiteral("The service's connection is not secure (its certificate could not be verified, or "
                               "it sent https on to http): the map gets no tiles."));
            break;
        default:
            say(QStringLiteral("The service does not answer: %1 tiles could not be had (crossed out). The map asks "
                               "for them again when it opens anew.")
                    .arg(tiles_.faultedCount()));
            break;
    }
}

QString MapWindow::defaultName() const {
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Area%1").arg(n);
        if (!QFileInfo::exists(areaKmlFile(state_.basedir, name))) return name;
    }
}

// In a corner of the map away from the drawn area, which the dialog would hide in the middle.
void MapWindow::placeAside(QWidget& dialog) const {
    dialog.adjustSize();
    QRectF drawn;
    for (const GeoPoint& p : canvas_->points()) {
        const PixelPoint at = canvas_->view().screenOf(p);
        drawn |= QRectF(at.x, at.y, 1, 1);
    }
    const QRect area = drawn.toAlignedRect().translated(canvas_->mapToGlobal(QPoint(0, 0)));
    const QRect map(canvas_->mapToGlobal(QPoint(0, 0)), canvas_->size());
    constexpr int margin = 16, frame = 40;  // room for the dialog's own frame and caption
    const QSize size = dialog.size() + QSize(frame, frame);
    const QRect corners[] = {
        QRect(QPoint(map.right() - size.width() - margin, map.bottom() - size.height() - margin), size),
        QRect(QPoint(map.right() - size.width() - margin, map.top() + margin), size),
        QRect(QPoint(map.left() + margin, map.bottom() - size.height() - margin), size),
        QRect(QPoint(map.left() + margin, map.top() + margin), size),
    };
    QRect chosen = corners[0];
    for (const QRect& corner : corners) {
        if (!corner.intersects(area)) {
            chosen = corner;
            break;
        }
    }
    dialog.move(chosen.topLeft());
}

// Asked again, with the reason, until the name is one the import takes or the user cancels.
std::optional<QString> MapWindow::askNameInDialog(const QString& proposed) {
    QString name = proposed, refusal;
    for (;;) {
        QInputDialog dialog(this);
        dialog.setObjectName(QStringLiteral("AreaNameDialog"));
        dialog.setWindowTitle(title);
        const QString ask = QStringLiteral("Name of the area and its scenery:");
        dialog.setLabelText(refusal.isEmpty() ? ask : refusal + QStringLiteral("\n\n") + ask);
        dialog.setTextValue(name);
        placeAside(dialog);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        name = dialog.textValue();
        if (!validScenename(name)) {
            refusal = QStringLiteral("Refused: %1: %2").arg(invalidScenenameText, refusedLetterText(name));
            continue;
        }
        // An area drawn before under the same name is replaced only when the user says so.
        const QString file = QDir::toNativeSeparators(areaKmlFile(state_.basedir, name));
        if (!QFileInfo::exists(file)) return name;
        QMessageBox replace(QMessageBox::Question, title,
                            QStringLiteral("%1 exists. Replace it with this area?").arg(file),
                            QMessageBox::Yes | QMessageBox::No, this);
        replace.setDefaultButton(QMessageBox::No);
        if (replace.exec() == QMessageBox::Yes) return name;
        refusal = QStringLiteral("Not replaced: %1").arg(file);
    }
}

void MapWindow::useArea() {
    const PickedArea picked = pickedArea(canvas_->points());
    if (picked.refusal) {
        say(*picked.refusal);
        return;
    }
    if (state_.polygonmode && pickedTiles(picked.rings, mode()).tooLarge) {
        say(QStringLiteral("Refused: ") + tooLargeText);
        return;
    }
    if (const QString refusal = zoomRefused(); !refusal.isEmpty()) {
        say(QStringLiteral("Refused: ") + refusal);
        return;
    }
    if (!windowIdle_()) {
        say(QStringLiteral("Refused: \"Select KML\" is not available now; use the area once the main window is idle."));
        return;
    }
    const auto name = askNameInDialog(defaultName());
    if (!name) return;
    const QString file = areaKmlFile(state_.basedir, *name);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        say(QStringLiteral("Refused: %1 cannot be made").arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
        return;
    }
    if (const auto problem = replaceFile(file, areaKml(*name, picked.rings))) {
        say(QStringLiteral("Not written: ") + *problem);
        return;
    }
    if (importKml_(file)) {
        say(QStringLiteral("%1 written and imported.").arg(QDir::toNativeSeparators(file)));
        hide();
    } else {
        say(QStringLiteral("%1 written; the import refused it.").arg(QDir::toNativeSeparators(file)));
    }
}

void MapWindow::showStates(bool shown) {
    if (!shown) {
        canvas_->setStates({}, {});
        return;
    }
    const auto inputs = runinputs(state_, window_);
    const TileStrip strip = inputs ? mainAreaStrip(inputs->area, inputs->highQuality) : TileStrip{};
    if (!inputs || strip.size() <= 0) {
        say(QStringLiteral("No area in the main window: there are no tile states to show."));
        states_->setChecked(false);
        return;
    }
    if (strip.size() > mostStateTiles) {
        say(QStringLiteral("The area has too many tiles to show their states."));
        states_->setChecked(false);
        return;
    }
    const TileCache cache(state_.basedir, state_.source.cacheId());
    const AreaTiles* polygon = inputs->polygon.get();
    QImage picture(strip.cols.size(), strip.rows.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    OverviewCounts counts;
    for (std::int32_t row = 0; row < strip.rows.size(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (std::int32_t col = 0; col < strip.cols.size(); ++col) {
            const Tile tile{strip.zoom, strip.cols.first + col, strip.rows.first + row};
            if (polygon && !polygon->contains(tile)) {
                line[col] = translucent(overviewOutside);
                continue;
            }
            ++counts.tiles;
            if (!cache.has(tile)) {
                ++counts.missing;
                line[col] = translucent(overviewMissing);
            } else if (cache.isFilled(tile)) {
                ++counts.filled;
                line[col] = translucent(overviewFilled);
            } else {
                ++counts.whole;
            }
        }
    }
    canvas_->setStates(picture, strip);
    say(overviewLegend(counts));
}

}  // namespace ts
