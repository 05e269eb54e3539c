#include "message_answer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace ts::test {

MessageAnswer::MessageAnswer() : timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A question (no OK button) is left to the test that expects it.
        if (!box || !box->isVisible() || !box->button(QMessageBox::Ok)) return;
        seen << box->windowTitle() + ": " + box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    timer_->start(10);
}

MessageAnswer::~MessageAnswer() = default;

}  // namespace ts::test
