#pragma once

#include <QString>
#include <QStringList>

// The loose field splitter of the service's answers: the delimiter, and also blanks and control characters,
// separate fields; a field that starts with a double quote runs to the closing quote ("" stands for one);
// a delimiter that is the last character adds one more, empty, field.
QStringList DelimitedSplit(const QString& text, QChar delimiter);
// Lines ending at CR, LF or CR LF; a break at the very end adds no empty line.
QStringList LineSplit(const QString& text);
// LineSplit after each separator has become a line break: fields that keep their blanks (record fields between
// grave accents, id lists between bars or commas).
QStringList SeparatorSplit(QString text, QChar separator);
