#pragma once

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

// Walks of the client's windows in a child process of the test: a scale, a screen and a language are read once per
// process. The test's own program runs again with "--child" (IsChildWalk) on an offscreen screen of the size given
// at the scale given; the child prints one line per finding and ends with ChildWalkDone.

struct TChildWalk {
    QSize screen{1366, 768};
    QString scale = QStringLiteral("1");
    QList<QPair<QString, QString>> environment; // further variables of the child
};

// The child's lines before its closing "done"; false, with failure saying why, when it ended any other way (a crash,
// an exit status other than 0, no "done" at its end, not done within four minutes).
bool RunChildWalk(const TChildWalk& walk, QStringList& lines, QString& failure);

// Whether this process is the child of a walk.
bool IsChildWalk(int argc, char** argv);

// The child's end: "done", and everything printed reaches the parent. Returns the exit status 0.
int ChildWalkDone();
