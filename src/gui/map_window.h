#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <random>

#include "core/app/job_state.h"
#include "core/shell/window.h"
#include "gui/map_canvas.h"
#include "gui/map_host.h"
#include "gui/map_tiles.h"

namespace ts {

class CurlDownload;
class MapFetch;
class WebSession;

// "Pick area": a map of the chosen provider's imagery (or the configured service's) on which the
// user draws the area of a scenery. Its tiles come through the main window's session with the
// download's cache, pace and verification window. "Use area" (or Return) writes the area as
// areas/NAME.kml in the program directory and hands that file to the main window's KML import,
// the one road every area takes.
class MapWindow : public QWidget {
    Q_OBJECT
public:
    // `state` and `window`: the main window's job state and host. `importKml` imports a KML file
    // as "Select KML" does after its dialog, true when the file was taken; `windowIdle` says
    // whether the main window runs nothing now, so that "Select KML" could be used and the map
    // may fetch tiles.
    MapWindow(const JobState& state, Window& window, WebSession& session, std::function<bool(const QString&)> importKml,
              std::function<bool()> windowIdle, QWidget* parent = nullptr);
    ~MapWindow() override;

    // Shows the window on the main window's current area, or on the whole world without one.
    void open();

    MapCanvas& canvas() const { return *canvas_; }
    MapTiles& tiles() { return tiles_; }
    QLabel& statusLine() const { return *status_; }
    QLabel& countLine() const { return *count_; }
    QPushButton& useButton() const { return *use_; }
    QCheckBox& statesBox() const { return *states_; }

    // The name proposed for a new area: "Area1", "Area2", ... the first without a file.
    QString defaultName() const;

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void takeSettings();
    void areaChanged();
    void useArea();
    void showStates(bool shown);
    void say(const QString& text);
    void tellTrouble(TileOutcome outcome);
    QString zoomRefused() const;
    AreaMode mode() const;
    std::optional<QString> askNameInDialog(const QString& proposed);
    void placeAside(QWidget& dialog) const;

    const JobState& state_;
    Window& window_;
    WebSession& session_;
    std::function<bool(const QString&)> importKml_;
    std::function<bool()> windowIdle_;
    bool opened_ = false;
    // The map's own: a copy of the window's tile source, its cancel request (set while the map
    // does not show) and random source.
    TileSource source_;
    bool cancel_ = true;
    std::mt19937 random_;
    QString cacheDir_;          // the tile cache the map shows, as the settings last gave it
    QStringList shownCorners_;  // the main window's corner fields when the map last opened
    MapHost host_;
    std::unique_ptr<CurlDownload> downloader_;
    std::unique_ptr<MapFetch> fetch_;
    MapTiles tiles_;
    MapCanvas* canvas_;
    QLabel* count_;
    QLabel* status_;
    QCheckBox* states_;
    QPushButton* use_;
};

}  // namespace ts
