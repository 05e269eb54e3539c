#pragma once

#include <QWidget>
#include <memory>

#include "core/app/job_state.h"
#include "core/shell/window.h"
#include "gui/form1_controls.h"
#include "gui/window_services.h"

namespace ts {

class Form2;
class Form3;
class WebSession;
class OverviewWindow;
class PreviewMenu;
class MapWindow;

// The main window. It owns the one job state of the program and is the host through which the
// procedures reach the user: the fields, the commands, the preview, the messages, the notice
// window Form2 and the verification window Form3.
class Form1 : public QWidget, public Window {
    Q_OBJECT
public:
    explicit Form1(WindowServices services, QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up once the second-copy test has passed: maps.ini into the job state and the option
    // controls. False when the program must end; the user has been told why.
    bool load(const QString& basedir);

    JobState& state() { return state_; }
    const Form1Controls& controls() const { return ui; }
    // The context menu of the preview and the overview window it opens (null until then).
    PreviewMenu& previewMenu() const { return *previewMenu_; }
    OverviewWindow* overviewWindow() const { return overviewWindow_; }
    // The map window "Pick area" (Ctrl+M, or the preview's menu); null until first opened.
    MapWindow* mapWindow() const { return mapWindow_; }
    void showMap();

    // Window
    QString text(Field field) const override;
    void setText(Field field, const QString& text) override;
    void setFieldEnabled(Field field, bool enabled) override;
    bool quality() const override;
    bool maskmodus() const override;
    void setCommandEnabled(Command command, bool enabled) override;
    void focusCommand(Command command) override;
    void focusMaskmodus() override;
    void showPreview(const QImage& picture) override;
    void repaint() override;
    void message(const QString& text, const QString& title, MessageIcon icon = MessageIcon::none) override;
    void notice(const QString& text) override;
    void navigateVerification(const QString& address) override;
    CheckAnswer showVerification(const QString& address) override;
    void hideVerification() override;
    void status(const QString& text) override;
    void beep(int hertz, int milliseconds) override;
    void pause(int milliseconds) override;
    void yield() override;
    // A cancel the user asked for stops the run also when it came between two phases (during a
    // notice, which no longer holds the window's events back).
    bool keepsCancel() const override { return cancelAsked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void googleClicked();
    void downloadClicked();
    void createbmpClicked();
    void showOverview();
    void openPreviewMenu();
    void showChoices();
    void refetchFilledClicked();
    void fieldLeft(QObject* field);
    bool isBackground(const QPoint& position) const;

    QLineEdit* field(Field field) const;
    QPushButton* command(Command command) const;
    Form2& form2();
    Form3& form3();
    // The session with the tile services, shared by the downloader and the verification window.
    WebSession& session();

    JobState state_;
    WindowServices services_;
    Form1Controls ui;
    Form2* form2_ = nullptr;
    Form3* form3_ = nullptr;
    std::unique_ptr<WebSession> session_;
    PreviewMenu* previewMenu_ = nullptr;
    OverviewWindow* overviewWindow_ = nullptr;
    MapWindow* mapWindow_ = nullptr;
    bool cancelAsked_ = false;  // the user cancelled the download in progress
};

}  // namespace ts
