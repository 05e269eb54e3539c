/*
 * Builds the provider submenu under the parent menu and rebuilds it on each opening from the
 * service line and the providers directory. A triggered entry is queued to choose, which switches
 * the job state's source to the built-in service or the chosen provider and then calls chosen.
 * Opening the parent enables the submenu only while idle.
 */
#include "gui/provider_menu.h"

#include <QActionGroup>

#include "core/app/paths.h"
#include "core/tiles/provider_choice.h"
#include "core/tiles/provider_file.h"
#include "core/tiles/services.h"

namespace ts {

ProviderMenu::ProviderMenu(QMenu& parent, JobState& state, std::function<void(const QString&)> refused,
                           std::function<bool()> idle, std::function<void()> chosen)
    : QObject(&parent),
      state_(state),
      refused_(std::move(refused)),
      idle_(std::move(idle)),
      chosen_(std::move(chosen)),
      menu_(parent.addMenu(QStringLiteral("Imagery provider"))) {
    menu_->setObjectName(QStringLiteral("ProviderMenu"));
    connect(&parent, &QMenu::aboutToShow, this, [this] { menu_->setEnabled(idle_()); });
    connect(menu_, &QMenu::aboutToShow, this, &ProviderMenu::fill);
    // Filled once now, so the submenu has entries before its first opening.
    fill();
}

void ProviderMenu::fill() {
    menu_->clear();
    auto* group = new QActionGroup(menu_);
    const auto add = [this, group](const QString& text, const QString& id, bool usable) {
        QAction* action = menu_->addAction(text);
        action->setCheckable(true);
        // Checked when its id matches the cache id in use; the service entry's id is empty.
        action->setChecked(state_.source.cacheId() == id);
        action->setEnabled(usable);
        action->setData(id);
        group->addAction(action);
        // Queued: the choice is made once the menu has closed.
        connect(
            action, &QAction::triggered, this, [this, id] { choose(id); }, Qt::QueuedConnection);
        return action;
    };
    add(QStringLiteral("Service of maps.ini (%1)").arg(state_.service), QString(),
        findService(state_.service) != nullptr);
    for (const ProviderRead& read : readProviderDir(Paths(state_.basedir).providersDir())) {
        if (read.provider) {
            add(QStringLiteral("%1 (%2)").arg(read.provider->name, read.provider->id), read.provider->id, true);
        } else {
            // An unreadable provider file shows its refusal as a disabled, uncheckable entry.
            add(read.refusal, QString(), false)->setCheckable(false);
        }
    }
}

void ProviderMenu::choose(const QString& id) {
    // Checked again, since a run may have started between the click and this queued call.
    if (!idle_()) return;
    if (id.isEmpty()) {
        if (const BuiltinService* service = findService(state_.service))
            useService(state_.source, *service, state_.version);
    } else {
        const ProviderChoice choice = chooseProvider(state_.basedir, id);
        if (!choice.provider) {
            refused_(choice.refusal);
            return;
        }
        useProvider(state_.source, *choice.provider);
    }
    chosen_();
}

}  // namespace ts
