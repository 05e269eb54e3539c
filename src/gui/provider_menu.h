#pragma once

#include <QMenu>
#include <QObject>
#include <functional>

#include "core/app/job_state.h"

namespace ts {

// The "Imagery provider" entry of the preview's context menu: the SERVICE line's service and every
// provider file of providers/, the one in use checked. Choosing one sets the job state's provider
// for the next runs (maps.ini is not changed); a provider that cannot be used is named with the
// reason through `refused`, and the choice stays as it was. Listed anew each time it opens, so a
// file added meanwhile shows up; no choice while a run is going on (`idle` says whether none is).
// `chosen` is told after each choice taken.
class ProviderMenu : public QObject {
    Q_OBJECT
public:
    ProviderMenu(QMenu& parent, JobState& state, std::function<void(const QString&)> refused,
                 std::function<bool()> idle, std::function<void()> chosen);

    QMenu& menu() { return *menu_; }

private:
    void fill();
    void choose(const QString& id);

    JobState& state_;
    std::function<void(const QString&)> refused_;
    std::function<bool()> idle_;
    std::function<void()> chosen_;
    QMenu* menu_;
};

}  // namespace ts
