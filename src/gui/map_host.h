#pragma once

#include <functional>

#include "core/app/host.h"

namespace ts {

// The host through which the map's tile fetch reaches the user: the main window's verification
// window, beeps and messages, and the main window's event handling; the preview stays untouched (a map tile is no tile
// of a run), and a wait the service asks for is said in the map's status line.
class MapHost : public Host {
public:
    MapHost(Host& window, std::function<void(const QString&)> status) : window_(window), status_(std::move(status)) {}

    void showPreview(const QImage&) override {}
    bool previewShown() const override { return false; }
    void repaint() override {}
    void message(const QString& text, const QString& title, MessageIcon icon) override {
        window_.message(text, title, icon);
    }
    void notice(const QString&) override {}
    void navigateVerification(const QString& address) override { window_.navigateVerification(address); }
    CheckAnswer showVerification(const QString& address) override { return window_.showVerification(address); }
    void hideVerification() override { window_.hideVerification(); }
    void status(const QString& text) override { status_(text); }
    void beep(int hertz, int milliseconds) override { window_.beep(hertz, milliseconds); }
    void pause(int milliseconds) override { window_.pause(milliseconds); }
    void yield() override { window_.yield(); }

private:
    Host& window_;
    std::function<void(const QString&)> status_;
};

}  // namespace ts
