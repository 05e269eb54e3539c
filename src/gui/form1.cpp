#include "gui/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "core/app/paths.h"
#include "core/platform/curl_download.h"
#include "core/platform/process_run.h"
#include "core/platform/web_session.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "core/shell/startup.h"
#include "core/shell/water_settings.h"
#include "core/shell/window_handlers.h"
#include "core/tiles/overview.h"
#include "core/tiles/provider_choice.h"
#include "core/tiles/refetch_filled.h"
#include "core/tiles/services.h"
#include "gui/area_mode_entry.h"
#include "gui/builtin_picture.h"
#include "gui/form2.h"
#include "gui/form3.h"
#include "gui/map_window.h"
#include "gui/overview_window.h"
#include "gui/preview_menu.h"
#include "gui/provider_menu.h"

namespace ts {

namespace {

const QString form1Title = QStringLiteral("TileScenery 2.7 FSX-Version");

// The inside of a 568 x 490 window with a usual frame (4 pixels, a 20-pixel caption).
constexpr int clientWidth = 560;
constexpr int clientHeight = 462;

// Text6, Text7 and rand take digits only: any other character typed is dropped before it reaches
// the field. Keys without a character (arrows, Delete, Tab) and control characters such as
// backspace pass.
bool dropsKey(const QKeyEvent& key) {
    const QString typed = key.text();
    for (QChar c : typed) {
        if (c.isPrint() && !(c >= u'0' && c <= u'9')) return true;
    }
    return false;
}

// Focus losses that count: the user moved on within the window, not to another window or a menu.
bool leftWithinWindow(const QFocusEvent& focus) {
    return focus.reason() != Qt::ActiveWindowFocusReason && focus.reason() != Qt::PopupFocusReason;
}

}  // namespace

Form1::Form1(WindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(form1Title);
    setFixedSize(clientWidth, clientHeight);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    ui.setup(this);
    ui.Picture1->setPicture(builtinPicture());

    for (QLineEdit* f : {ui.Text1, ui.Text2, ui.Text3, ui.Text4, ui.Text6, ui.Text7, ui.rand}) {
        f->installEventFilter(this);
    }
    connect(ui.google, &QPushButton::clicked, this, &Form1::googleClicked);
    connect(ui.download, &QPushButton::clicked, this, &Form1::downloadClicked);
    connect(ui.Createbmp, &QPushButton::clicked, this, &Form1::createbmpClicked);
    connect(ui.delete_, &QPushButton::clicked, this, [this] { deletetemp(state_); });
    connect(ui.quality, &QCheckBox::clicked, this, [this] { recount(state_, *this); });
    connect(ui.maskmodus, &MouseCheckBox::mouseReleased, this,
            [this](bool checked) { maskClicked(state_, *this, checked); });
    previewMenu_ = new PreviewMenu(
        ui.Picture1, [this] { return ui.download->isEnabled(); }, [this] { showOverview(); },
        [this] { refetchFilledClicked(); });
    new ProviderMenu(previewMenu_->menu(), state_,
                     [this](const QString& refusal) { message(refusal, QStringLiteral("TileScenery")); });
    addAreaModeEntry(previewMenu_->menu(), state_, *this);
    QAction* pickArea = previewMenu_->menu().addAction(QStringLiteral("Pick area on map\u2026"));
    connect(pickArea, &QAction::triggered, this, &Form1::showMap, Qt::QueuedConnection);
    new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), this, this, &Form1::showMap);
}

Form1::~Form1() = default;

bool Form1::load(const QString& basedir) {
    const Startup start = startup(state_, basedir);
    if (start.status != Startup::Status::ok) {
        message(start.error, breakTitle);
        return false;
    }
    ui.Text6->setText(start.window.compressionText);
    // A default taken or a value kept within range: told where the value is shown, after the tip.
    if (!start.notices.isEmpty()) {
        ui.Text6->setToolTip(ui.Text6->toolTip() + QLatin1Char('\n') + start.notices.join(QLatin1Char('\n')));
    }
    ui.quality->setChecked(start.window.quality);
    ui.maskmodus->setChecked(start.window.maskmodus);
    ui.Text7->setText(QStringLiteral("0"));
    ui.rand->setText(start.window.borderText);
    ui.rand->setEnabled(start.window.randEnabled);
    ui.download->setEnabled(false);
    session_ = std::make_unique<WebSession>(Paths(basedir).cookieFile(), serviceSites());

    const QRect screen = this->screen()->availableGeometry();
    move(screen.center() - QPoint(width() / 2, height() / 2));
    return true;
}

// --- Commands ---

void Form1::googleClicked() {
    setCommandEnabled(Command::Createbmp, false);
    const QString path = services_.opendialog(this);
    if (path.isEmpty()) return;
    selectKml(state_, *this, path);
}

// A run works on the window's thread and yields to it at every tile, so the field handlers run in
// its middle: the corner, border and mode controls stay enabled, and a recount changes what the
// window shows, never the run, which took its inputs at its start.
void Form1::downloadClicked() {
    // A provider chosen since the last run may cap the connections: the downloader is made anew.
    if (services_.downloader && dynamic_cast<CurlDownload*>(services_.downloader.get()) &&
        services_.downloader->connections() != runconnections(state_)) {
        services_.downloader.reset();
    }
    if (!services_.downloader) {
        DownloadLimits limits;
        limits.total = std::chrono::seconds(state_.net.timeout);
        auto downloader = std::make_unique<CurlDownload>([this] { yield(); }, limits, runconnections(state_));
        downloader->useSession(session());
        services_.downloader = std::move(downloader);
    }
    // The provider may have been chosen since the last run: its hosts' cookies are kept too.
    if (state_.provider) session().addSites(providerHosts(*state_.provider));
    if (auto* curl = dynamic_cast<CurlDownload*>(services_.downloader.get())) curl->useRules(requestrules(state_));
    // The chosen provider's attribution stays in the title bar while it downloads.
    const QString title = windowTitle();
    if (state_.provider) setWindowTitle(title + QStringLiteral(" - ") + attributionLine(*state_.provider));
    runActive_ = true;
    // The window's verification always has a human to answer, so the run never ends unanswered.
    downloadCommand(state_, *this, *services_.downloader);
    runActive_ = false;
    setWindowTitle(title);
    // Said after the run, once: a message box in the middle of a transfer would hold it.
    if (const auto warning = session().takeSaveWarning()) {
        message(*warning, QStringLiteral("TileScenery"), MessageIcon::warning);
    }
}

void Form1::createbmpClicked() {
    if (!services_.runner) services_.runner = std::make_unique<QtProcessRunner>([this] { yield(); });
    runActive_ = true;
    // A failed build has told the user with its "Break" message; a completed one says in the
    // notice what it wrote and how many tiles it painted white.
    BlockProgress progress;
    progress.written = [this](const BuildReport& report) {
        const QString batch = QFileInfo(report.batchFile).fileName();
        QString text = report.tilesMissing > 0
                           ? QStringLiteral("%1 written, %2 tiles white").arg(batch).arg(report.tilesMissing)
                           : QStringLiteral("%1 written").arg(batch);
        // The seasons' and the night's pictures wait in temp/ for the batch file: say their disk.
        if (report.seasonPictures > 0) {
            text += QStringLiteral(", %1 season and night pictures (%2 MiB in temp)")
                        .arg(report.seasonPictures)
                        .arg((report.seasonBytes + (1 << 20) - 1) >> 20);
        }
        notice(text);
    };
    buildCommand(state_, *this, *services_.runner, progress);
    runActive_ = false;
}

void Form1::showOverview() {
    std::optional<RunInputs> inputs = runinputs(state_, *this);
    if (!inputs || !preparewater(state_, *inputs, *this)) return;
    const std::optional<Overview> overview = areaoverview(TileCache(state_.basedir, providerid(state_)), *inputs);
    if (!overviewWindow_) overviewWindow_ = new OverviewWindow(this);
    const QString of = state_.scenename.isEmpty() ? QString() : " of " + state_.scenename;
    overviewWindow_->showPicture(overview->picture, "Overview" + of + ": " + overviewLegend(overview->counts));
}

// The map imports a picked area through the one entry point "Select KML" uses after its dialog.
void Form1::showMap() {
    if (!mapWindow_) {
        mapWindow_ = new MapWindow(
            state_, *this, session(),
            [this](const QString& path) {
                setCommandEnabled(Command::Createbmp, false);
                return selectKml(state_, *this, path);
            },
            [this] { return ui.google->isEnabled() && !runActive_; }, this);
    }
    // The map shows the water of the window's area as a build would read it.
    if (std::optional<RunInputs> inputs = runinputs(state_, *this); inputs && !state_.waterfiles.isEmpty()) {
        preparewater(state_, *inputs, *this);
    }
    mapWindow_->open();
}

// The download run of the whole area, from its first tile (a resumed run would skip, and so
// lose, the filled tiles before the resume point), after the area's filled tiles have left the
// cache; then how they came back.
void Form1::refetchFilledClicked() {
    recount(state_, *this);
    state_.resumeat = state_.tilesleft;
    // Nothing is removed while a corner field holds no number.
    const std::optional<RunInputs> inputs = runinputs(state_, *this);
    const std::vector<Tile> removed =
        inputs ? refetchfilled(TileCache(state_.basedir, providerid(state_)), *inputs) : std::vector<Tile>{};
    downloadClicked();
    message(refetchSummary(refetchOutcome(TileCache(state_.basedir, providerid(state_)), removed)),
            QStringLiteral("Fetch filled tiles again"));
}

// --- Events ---

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        // Every press in the window passes here before it reaches a control, also one on a
        // disabled control, which would swallow it.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            const QPoint at = press->position().toPoint();
            // A right press on the preview opens its menu; it is no press on the background.
            const bool opensMenu = press->button() == Qt::RightButton && childAt(at) == ui.Picture1;
            if (!opensMenu && isBackground(at)) backgroundPressed(state_, *this);
        }
        return false;
    }
    const bool digitsOnly = watched == ui.Text6 || watched == ui.Text7 || watched == ui.rand;
    switch (event->type()) {
        case QEvent::KeyPress:
            if (digitsOnly && dropsKey(*static_cast<QKeyEvent*>(event))) return true;
            break;
        case QEvent::KeyRelease:
            if (watched == ui.Text6) compressionKeyReleased(state_, *this);
            break;
        case QEvent::FocusOut:
            if (leftWithinWindow(*static_cast<QFocusEvent*>(event))) fieldLeft(watched);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::fieldLeft(QObject* f) {
    if (f == ui.Text1 || f == ui.Text2 || f == ui.Text3 || f == ui.Text4) {
        recount(state_, *this);
    } else if (f == ui.rand) {
        borderLeft(state_, *this);
    } else if (f == ui.Text6) {
        compressionLeft(state_, *this);
    } else if (f == ui.Text7) {
        countLeft(state_, *this);
    }
}

bool Form1::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            // Focus arriving at the window repaints it.
            update();
            break;
        case QEvent::Show:
            if (windowHandle()) windowHandle()->installEventFilter(this);  // once: a repeat is ignored
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

// The background is the window itself, the frames and any disabled control; enabled controls
// and the labels are not. A run leaves the fields and check boxes enabled, so a press on them
// never cancels it.
bool Form1::isBackground(const QPoint& position) const {
    const QWidget* hit = childAt(position);
    if (!hit) return true;
    if (!hit->isEnabled()) return true;
    const auto* frame = qobject_cast<const QFrame*>(hit);
    return frame && frame->metaObject() == &QFrame::staticMetaObject;
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program at once, whatever is running.
    if (runActive_) services_.endProgram();
    event->accept();
}

// --- Host ---

QLineEdit* Form1::field(Field f) const {
    switch (f) {
        case Field::Text1:
            return ui.Text1;
        case Field::Text2:
            return ui.Text2;
        case Field::Text3:
            return ui.Text3;
        case Field::Text4:
            return ui.Text4;
        case Field::Text5:
            return ui.Text5;
        case Field::Text6:
            return ui.Text6;
        case Field::Text7:
            return ui.Text7;
        case Field::rand:
            return ui.rand;
    }
    return ui.Text1;
}

QPushButton* Form1::command(Command c) const {
    switch (c) {
        case Command::google:
            return ui.google;
        case Command::download:
            return ui.download;
        case Command::Createbmp:
            return ui.Createbmp;
        case Command::deleteTemp:
            return ui.delete_;
    }
    return ui.google;
}

QString Form1::text(Field f) const { return field(f)->text(); }

void Form1::setText(Field f, const QString& text) {
    QLineEdit* edit = field(f);
    if (edit->text() != text) edit->setText(text);
    edit->repaint();
}

void Form1::setFieldEnabled(Field f, bool enabled) { field(f)->setEnabled(enabled); }

bool Form1::quality() const { return ui.quality->isChecked(); }

bool Form1::maskmodus() const { return ui.maskmodus->isChecked(); }

void Form1::setCommandEnabled(Command c, bool enabled) { command(c)->setEnabled(enabled); }

void Form1::focusCommand(Command c) { command(c)->setFocus(Qt::OtherFocusReason); }

void Form1::focusMaskmodus() { ui.maskmodus->setFocus(Qt::OtherFocusReason); }

void Form1::showPreview(const QImage& picture) {
    ui.Picture1->setPicture(picture);
    ui.Picture1->repaint();
}

void Form1::repaint() { QWidget::repaint(); }

void Form1::message(const QString& text, const QString& title, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, text,
                    QMessageBox::Ok, this);
    box.exec();
}

Form2& Form1::form2() {
    if (!form2_) form2_ = new Form2(this);
    return *form2_;
}

Form3& Form1::form3() {
    // Made at the first human check of a run: the browser is costly to start.
    if (!form3_) {
        form3_ = new Form3(services_.endProgram, this);
        form3_->share(session());
    }
    return *form3_;
}

WebSession& Form1::session() {
    // A window that was not loaded from a program directory keeps its session in memory.
    if (!session_) session_ = std::make_unique<WebSession>();
    return *session_;
}

void Form1::notice(const QString& text) { form2().notice(text, *this); }

void Form1::navigateVerification(const QString& address) { form3().navigate(address); }

CheckAnswer Form1::showVerification(const QString&) {
    form3().waitForUser();
    return CheckAnswer::continued;
}

void Form1::hideVerification() {
    if (form3_) form3_->hide();
}

void Form1::beep(int hertz, int milliseconds) { services_.beep(hertz, milliseconds); }

// A wait for the service shows in the title bar while it lasts.
void Form1::status(const QString& text) {
    setWindowTitle(text.isEmpty() ? form1Title : form1Title + QStringLiteral(" - ") + text);
}

void Form1::pause(int milliseconds) { services_.pause(milliseconds); }

void Form1::yield() { QCoreApplication::processEvents(); }

}  // namespace ts
