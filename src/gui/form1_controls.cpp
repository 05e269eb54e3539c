#include "gui/form1_controls.h"

#include <QFrame>
#include <QLabel>
#include <algorithm>

namespace ts {

namespace {

template <typename Control>
Control* place(QWidget* form, const char* name, int left, int top, int width, int height) {
    auto* control = new Control(form);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

QLineEdit* textBox(QWidget* form, const char* name, int left, int top, int width, int height) {
    return place<QLineEdit>(form, name, left, top, width, height);
}

QPushButton* button(QWidget* form, const char* name, const QString& caption, int left, int top, int width, int height) {
    auto* control = place<QPushButton>(form, name, left, top, width, height);
    control->setText(caption);
    control->setAutoDefault(false);
    return control;
}

void label(QWidget* form, const QString& text, int left, int top) {
    auto* control = new QLabel(text, form);
    control->move(left, top);
    control->adjustSize();
    // Opaque, so that a heading covers the frame line it sits on.
    control->setAutoFillBackground(true);
}

void frame(QWidget* form, int left, int top, int width, int height) {
    auto* control = new QFrame(form);
    control->setFrameStyle(QFrame::Box | QFrame::Plain);
    control->setGeometry(left, top, width, height);
}

}  // namespace

void Form1Controls::setup(QWidget* form) {
    // Frames first, so that the labels and fields lie above them. The creation order is the
    // order in which the Tab key visits the controls.
    frame(form, 50, 35, 154, 106);
    frame(form, 50, 147, 154, 106);

    // The corner and count fields are wider than the original ones, within their frames: a
    // longitude such as -162.4219 and a count of eight digits show whole in today's fonts.
    Text1 = textBox(form, "Text1", 128, 63, 70, 25);
    Text2 = textBox(form, "Text2", 128, 105, 70, 25);
    Text3 = textBox(form, "Text3", 128, 175, 70, 25);
    Text4 = textBox(form, "Text4", 128, 217, 70, 25);
    google = button(form, "google", QStringLiteral("Select KML"), 60, 266, 133, 36);
    download = button(form, "download", QStringLiteral("Download Tiles"), 60, 315, 133, 37);
    cancel = button(form, "cancel", QStringLiteral("Cancel"), 60, 315, 133, 37);
    cancel->setToolTip(QStringLiteral("Stops the download; \"Download Tiles\" goes on from where it stopped"));
    cancel->hide();
    Createbmp = button(form, "Createbmp", QStringLiteral("Create BMP + Batch"), 60, 368, 133, 33);
    delete_ = button(form, "delete", QStringLiteral("Delete Temp-Directory"), 60, 416, 133, 36);
    Text5 = textBox(form, "Text5", 343, 315, 148, 22);
    Text6 = textBox(form, "Text6", 345, 350, 36, 20);
    Text6->setToolTip(QStringLiteral("50-100"));
    Text7 = textBox(form, "Text7", 436, 350, 76, 20);
    rand = textBox(form, "rand", 344, 384, 33, 20);
    quality = place<QCheckBox>(form, "quality", 272, 424, 113, 17);
    quality->setText(QStringLiteral("High quality mode"));
    maskmodus = place<MouseCheckBox>(form, "maskmodus", 416, 424, 97, 17);
    maskmodus->setText(QStringLiteral("Mask modus"));
    // Where the system's font is wider than the original one, a caption keeps its full width.
    for (QCheckBox* box : {static_cast<QCheckBox*>(quality), static_cast<QCheckBox*>(maskmodus)}) {
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    }

    Picture1 = place<PreviewBox>(form, "Picture1", 259, 35, 260, 260);
    choices = place<QLabel>(form, "choices", 259, 297, 260, 15);
    choices->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Picture2 = place<QWidget>(form, "Picture2", 280, 456, 2048, 2048);
    Picture3 = place<QWidget>(form, "Picture3", 8, 464, 256, 256);
    Picture2->hide();
    Picture3->hide();

    label(form, QStringLiteral("Top left corner"), 82, 42);
    label(form, QStringLiteral("Bottom right corner"), 77, 154);
    label(form, QStringLiteral("Longitude"), 58, 70);
    label(form, QStringLiteral("Latitude"), 67, 112);
    label(form, QStringLiteral("Longitude"), 58, 182);
    label(form, QStringLiteral("Latitude"), 67, 224);
    label(form, QStringLiteral("Scenery"), 290, 317);
    label(form, QStringLiteral("Compression"), 270, 352);
    label(form, QStringLiteral("Tiles"), 406, 353);
    label(form, QStringLiteral("Border width"), 270, 387);

    // The initial states; start-up then applies maps.ini.
    download->setEnabled(false);
    Createbmp->setEnabled(false);
    Text7->setText(QStringLiteral("0"));
    Text7->setEnabled(false);
    Picture1->setEnabled(false);
}

}  // namespace ts
