#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QTimer;

namespace ts::test {

// Answers the message boxes that the windows show while it lives, by clicking their OK button,
// and records what they said as "title: text". Questions without an OK button are left alone.
class MessageAnswer {
public:
    MessageAnswer();
    ~MessageAnswer();

    QStringList seen;

private:
    std::unique_ptr<QTimer> timer_;
};

}  // namespace ts::test
