/*
 * Installs itself as the program's platform for its lifetime and writes message boxes, opened
 * addresses, started programs and desktop notices as lines of record instead of acting on them.
 */
#include "tourplatform.h"

TourPlatform::TourPlatform() {
    Platform::install(this);
}

TourPlatform::~TourPlatform() {
    Platform::install(nullptr);
}

int TourPlatform::messageBox(const QString& text, const QString& caption, int kind) {
    record.append(QStringLiteral("message box (%1, kind %2): %3").arg(caption).arg(kind).arg(text));
    // A question box is answered with kIdOk, and any other kind returns 0.
    return IsQuestion(kind) ? kIdOk : 0;
}

void TourPlatform::openUrl(const QString& url, std::function<void()>) {
    record.append(QStringLiteral("browser opens: ") + url);
}

bool TourPlatform::startProgram(const QString& path, const QStringList& args, bool) {
    record.append(QStringLiteral("program starts: ") + path + u' ' + args.join(u' '));
    return true;
}

bool TourPlatform::desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) {
    record.append(QStringLiteral("desktop notice: ") + title + QStringLiteral(": ") + text);
    // Each notice replaces the stored click handler, so only the latest notice's click can be
    // replayed.
    noticeClicked = std::move(clicked);
    return true;
}
