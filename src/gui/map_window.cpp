/*
 * Lets the user draw an area on a map and turn it into a KML file the main window imports. A
 * MapCanvas shows tiles from MapTiles, whose fetch goes through this window's own CurlDownload and
 * MapFetch; these share fetchState_, whose running flag is the one switch that lets downloads
 * proceed or cancels them when the window hides or is destroyed. open() and window activation copy
 * the job's settings in, areaChanged() recounts the tiles of the closed polygon after each edit,
 * useArea() writes and imports the KML, and showStates() paints the main area's tile states one
 * pixel per tile.
 */
#include "gui/map_window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QVBoxLayout>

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

// Used for the window, the name dialog and as the start of the title that takeSettings() extends
// with the provider or service name.
const QString title = QStringLiteral("Pick area");
const QString hint =
    QStringLiteral("Shift+drag: rectangle. Click: corners; double-click or Enter closes. Backspace: back. Esc: clear.");

// The tile states of an area drawn over it: like the overview, missing tiles red, filled ones
// yellow, tiles a polygon run does not fetch dark grey; tiles in the cache stay clear.
constexpr int stateAlpha = 110;
// Keeps the overview colour but sets its alpha to 110 of 255, so the map tiles still show through
// the state overlay.
QRgb translucent(QRgb colour) { return qRgba(qRed(colour), qGreen(colour), qBlue(colour), stateAlpha); }

// An overlay of more tiles than this is not drawn: one pixel a tile, it would take too much memory.
constexpr std::int64_t mostStateTiles = std::int64_t{1} << 24;

}  // namespace

// The tile fetch lambda checks windowIdle_ on every call, so the choice between fetching and
// answering cancelled follows the main window's state from moment to moment. It uses fetch_, which
// is made only in the body below; it runs only from a later MapTiles step on the event loop.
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
    // Without auto-default, Enter is not taken by the button, so it reaches the canvas, which
    // emits useAsked on a closed area.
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
    resize(1024, 720);

    // Off until open(): the downloader's cancel test below then cancels any download started
    // before the window is shown.
    fetchState_.running = false;
    DownloadLimits limits;
    limits.total = std::chrono::seconds(state_.net.timeout);
    downloader_ = std::make_unique<CurlDownload>([this] { host_.yield(); }, limits, 1);
    downloader_->useSession(session_);
    // Clearing running in hideEvent or the destructor makes the download in flight end at its next
    // check.
    downloader_->cancelWhen([this] { return !fetchState_.running; });
    fetch_ = std::make_unique<MapFetch>(*downloader_, fetchState_, host_);

    connect(canvas_, &MapCanvas::areaChanged, this, &MapWindow::areaChanged);
    connect(canvas_, &MapCanvas::useAsked, this, &MapWindow::useArea);
    connect(use_, &QPushButton::clicked, this, &MapWindow::useArea);
    connect(states_, &QCheckBox::toggled, this, &MapWindow::showStates);
}

MapWindow::~MapWindow() {
    // Cancels the download and stops further steps before the downloader and fetcher members are
    // destroyed.
    fetchState_.running = false;
    tiles_.stop();
}

// The service, provider, cache and limits of the window's state; another cache starts afresh.
void MapWindow::takeSettings() {
    // The cache directory depends on basedir and the provider id; a change of either, or of the
    // request rate, counts as another source.
    const TileCache cache(state_.basedir, providerid(state_));
    const bool another = cache.dir() != cacheDir_ || state_.net.rate != fetchState_.net.rate;
    cacheDir_ = cache.dir();
    fetchState_.service = state_.service;
    fetchState_.version = state_.version;
    fetchState_.provider = state_.provider;
    fetchState_.cafile = state_.cafile;
    fetchState_.basedir = state_.basedir;
    fetchState_.net = state_.net;
    // A tile the service fails is grey at once rather than asked for again after waits that hold up
    // the tiles behind it; opening the map again asks for it anew.
    fetchState_.net.tries = 1;
    // Restarts the fetcher before the tiles switch cache, so nothing of the old provider carries
    // over.
    if (another) fetch_->restart();
    tiles_.setCache(cache);
    downloader_->useRules(requestrules(fetchState_));
    if (state_.provider) session_.addSites(providerHosts(*state_.provider));
    // Clamps the canvas to the lower of the provider's maximum zoom and the map's own limit.
    const int highest = state_.provider ? std::min(state_.provider->maxZoom, mapMaxZoom) : mapMaxZoom;
    canvas_->setHighestZoom(highest);
    const QString source = state_.provider ? state_.provider->name : state_.service;
    setWindowTitle(source.isEmpty() ? title : title + QStringLiteral(" - ") + source);
}

void MapWindow::open() {
    // Settings are not swapped while a fetch is under way; the next WindowActivate takes them.
    if (!tiles_.fetching()) takeSettings();
    // Tiles drawn grey last time are asked for again on each open.
    tiles_.retryFailed();
    fetchState_.running = true;
    show();
    // Lays the widgets out now, so the canvas has its real width and height before viewOn() fits a
    // view to them.
    layout()->activate();
    // The view is fitted only on the first open or when the canvas has no size yet; later opens
    // keep where the user panned.
    if (!canvas_->isVisible() || canvas_->view().width == 0 || !opened_) {
        opened_ = true;
        MapView view;  // the whole world, centred on 0, 0
        view.centre = {MapView::worldSize(view.zoom) / 2, MapView::worldSize(view.zoom) / 2};
        const auto inputs = runinputs(state_, window_);
        // An empty main area (xmax below xmin) leaves the whole-world view.
        if (inputs && inputs->area.xmax >= inputs->area.xmin) {
            const TileArea& a = inputs->area;
            // The area is in zoom 15 tiles; the south-east corner is taken from the tile one past
            // xmax and ymax, so for xmin = xmax = 100 the view spans from tile 100's west edge to
            // tile 101's west edge, covering the whole tile.
            const LatLon nw = latlonfromtile({15, a.xmin, a.ymin}), se = latlonfromtile({15, a.xmax + 1, a.ymax + 1});
            view = viewOn(nw.lon, nw.lat, se.lon, se.lat, canvas_->width(), canvas_->height(), mapMinZoom,
                          canvas_->highestZoom());
        }
        canvas_->setView(view);
    }
    canvas_->setWater(state_.water ? state_.water->rings : AreaRings{});
    raise();
    activateWindow();
    canvas_->setFocus(Qt::OtherFocusReason);
    areaChanged();
}

bool MapWindow::event(QEvent* event) {
    // Back from the main window: its mode, border or provider may have changed.
    if (event->type() == QEvent::WindowActivate && opened_) {
        if (!tiles_.fetching()) takeSettings();
        fetchState_.running = true;
        areaChanged();
    }
    return QWidget::event(event);
}

void MapWindow::hideEvent(QHideEvent* event) {
    // A fetch in flight ends; the map asks for its tiles again when it shows.
    fetchState_.running = false;
    tiles_.stop();
    QWidget::hideEvent(event);
}

void MapWindow::say(const QString& text) { status_->setText(text); }

AreaMode MapWindow::mode() const { return {state_.polygonmode, window_.quality(), state_.border, state_.feather}; }

void MapWindow::areaChanged() {
    const auto& points = canvas_->points();
    // An open or empty polygon has no tiles to count; the tint is removed and the drawing hint is
    // shown.
    if (!canvas_->closed()) {
        canvas_->setPicked(std::nullopt);
        count_->setText(points.empty() ? QStringLiteral("Tiles: no area drawn")
                                       : QStringLiteral("Tiles: the polygon is open (%1 corners)").arg(points.size()));
        say(hint);
        return;
    }
    // pickedArea may refuse the drawn corners; its reason goes to the status line.
    const PickedArea picked = pickedArea(points);
    if (picked.refusal) {
        canvas_->setPicked(std::nullopt);
        count_->setText(QStringLiteral("Tiles: no area"));
        say(*picked.refusal);
        return;
    }
    const AreaMode m = mode();
    // The count follows the main window's current mode, quality, border and feather, so it changes
    // when those change.
    const PickedTiles tiles = pickedTiles(picked.rings, m);
    if (tiles.tooLarge) {
        canvas_->setPicked(std::nullopt);
        count_->setText(QStringLiteral("Tiles: too many"));
        say(QStringLiteral("Refused: ") + tooLargeText);
        return;
    }
    canvas_->setPicked(tiles);
    count_->setText(QStringLiteral("Tiles:%1 in %2 mode").arg(countText(tiles.count), m.polygon ? "polygon" : "box"));
    say(QStringLiteral("Return or \"Use area\" uses this area."));
}

QString MapWindow::defaultName() const {
    // Takes the first Area<n> whose KML file does not exist: with Area1 and Area2 present it
    // proposes Area3.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Area%1").arg(n);
        if (!QFileInfo::exists(areaKmlFile(state_.basedir, name))) return name;
    }
}

std::optional<QString> MapWindow::askNameInDialog(const QString& proposed) {
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AreaNameDialog"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(QStringLiteral("Name of the area and its scenery:"));
    dialog.setTextValue(proposed);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

void MapWindow::useArea() {
    const PickedArea picked = pickedArea(canvas_->points());
    if (picked.refusal) {
        say(*picked.refusal);
        return;
    }
    // In box mode the size is not checked here.
    if (state_.polygonmode && pickedTiles(picked.rings, mode()).tooLarge) {
        say(QStringLiteral("Refused: ") + tooLargeText);
        return;
    }
    // Checked before the dialog, so the user is not asked for a name that could not be imported
    // now.
    if (!windowIdle_()) {
        say(QStringLiteral("Refused: \"Select KML\" is not available now; use the area once the main window is idle."));
        return;
    }
    const auto name = askNameInDialog(defaultName());
    if (!name) return;
    if (!validScenename(*name)) {
        say(QStringLiteral("Refused: %1: %2").arg(invalidScenenameText, refusedLetterText(*name)));
        return;
    }
    const QString file = areaKmlFile(state_.basedir, *name);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        say(QStringLiteral("Refused: %1 cannot be made").arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
        return;
    }
    // replaceFile returns a problem text on failure and nothing on success.
    if (const auto problem = replaceFile(file, areaKml(*name, picked.rings))) {
        say(QStringLiteral("Not written: ") + *problem);
        return;
    }
    // The window hides only after a successful import; on refusal it stays open with the drawing
    // kept.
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
    // No inputs, or a strip without tiles, unchecks the box again so its state matches what is
    // shown.
    if (!inputs || strip.size() <= 0) {
        say(QStringLiteral("No area in the main window: there are no tile states to show."));
        states_->setChecked(false);
        return;
    }
    // 1 << 24 is 16,777,216 tiles; at four bytes a pixel that is a 64 MiB picture.
    if (strip.size() > mostStateTiles) {
        say(QStringLiteral("The area has too many tiles to show their states."));
        states_->setChecked(false);
        return;
    }
    const TileCache cache(state_.basedir, providerid(state_));
    const AreaTiles* polygon = inputs->polygon.get();
    // One pixel per tile, columns by rows; the transparent fill leaves cached, unfilled tiles
    // clear because they are never written.
    QImage picture(strip.cols.size(), strip.rows.size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    OverviewCounts counts;
    for (std::int32_t row = 0; row < strip.rows.size(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (std::int32_t col = 0; col < strip.cols.size(); ++col) {
            const Tile tile{strip.zoom, strip.cols.first + col, strip.rows.first + row};
            // With no polygon (box mode) every tile of the strip is counted; outside tiles are
            // drawn but left out of the counts.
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
                // Counted as whole but left transparent.
                ++counts.whole;
            }
        }
    }
    // The canvas places the picture using the strip's zoom and first column and row.
    canvas_->setStates(picture, strip);
    say(overviewLegend(counts));
}

}  // namespace ts
