/*
 * Stands in for the platform in tests by appending each call to a public list and answering from
 * fields the test sets. The constructor installs the object and the destructor uninstalls it.
 * tickMs only changes in advance, which also moves the wall clock and fires the timers that have
 * come due on TPollClock.
 */
#include "recordingplatform.h"

#include "fileversion.h"
#include "pollclock.h"

RecordingPlatform::RecordingPlatform() {
    Platform::install(this);
}

RecordingPlatform::~RecordingPlatform() {
    Platform::install(nullptr);
}

int RecordingPlatform::messageBox(const QString& text, const QString& caption, int kind) {
    messageBoxes.append({text, caption, kind});
    // Only question kinds get an answer from the queue; any other box returns 0 without running
    // asking.
    if (!IsQuestion(kind))
        return 0;
    if (asking)
        asking();
    // Answers are taken first in first out, and once the queue is empty every question gets kIdOk.
    return answers.isEmpty() ? kIdOk : answers.takeFirst();
}

void RecordingPlatform::openUrl(const QString& url, std::function<void()> failed) {
    openedUrls.append(url);
    if (!urlOpens)
        failed();
}

bool RecordingPlatform::startProgram(const QString& path, const QStringList& args, bool showWindow) {
    started.append({path, args, showWindow});
    return programsStart;
}

bool RecordingPlatform::fileVersion(const QString& path, quint16 version[4]) {
    return ReadFileVersionRecord(path, version);
}

QString RecordingPlatform::desktopFolder() {
    return desktop;
}

qint64 RecordingPlatform::tickMs() {
    return now;
}

void RecordingPlatform::advance(qint64 ms) {
    now += ms;
    wall += ms;
    TPollClock::FireDue();
}

bool RecordingPlatform::desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) {
    if (!noticeService)
        return false;
    notices.append({title, text, std::move(clicked)});
    return true;
}

bool RecordingPlatform::readSecret(const QString& key, QString& secret) {
    // secret is filled from the map even without a keyring; only the return value says whether a
    // store exists.
    secret = secrets.value(key);
    return keyring;
}

bool RecordingPlatform::writeSecret(const QString& key, const QString& secret) {
    if (!keyring)
        return false;
    // Writing an empty secret removes the key.
    if (secret.isEmpty())
        secrets.remove(key);
    else
        secrets.insert(key, secret);
    return true;
}
