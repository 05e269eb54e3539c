/*
 * Lookups fall back to an empty text, or to enabled, for a field or command never set.
 * Verification and yield calls are recorded before the test's callback, if any, runs; without one,
 * the verification answer is unanswered.
 */
#include "recording_host.h"

namespace ts::test {

QString RecordingHost::text(Field field) const {
    const auto it = texts.find(field);
    return it == texts.end() ? QString() : it->second;
}

void RecordingHost::setText(Field field, const QString& text) {
    texts[field] = text;
    // texts keeps only the last value; countTexts keeps every Text7 write.
    if (field == Field::Text7) countTexts.push_back(text);
}

void RecordingHost::message(const QString& text, const QString& title, MessageIcon icon) {
    messages.push_back({text, title, icon});
}

CheckAnswer RecordingHost::showVerification(const QString& address) {
    verifications << address;
    return onVerification ? onVerification(address) : CheckAnswer::unanswered;
}

void RecordingHost::yield() {
    ++yields;
    if (onYield) onYield();
}

bool RecordingHost::enabled(Command command) const {
    const auto it = commandEnabled.find(command);
    return it == commandEnabled.end() || it->second;
}

bool RecordingHost::enabled(Field field) const {
    const auto it = fieldEnabled.find(field);
    return it == fieldEnabled.end() || it->second;
}

}  // namespace ts::test
