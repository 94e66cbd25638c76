#pragma once

#include "historyrecords.h"

#include <QByteArray>

// The rows as a CSV file a spreadsheet opens with the Chinese right: UTF-8 with a byte-order mark, CRLF lines,
// fields with commas, quotes or line breaks in double quotes; a field that starts with = + - @ gets a leading
// apostrophe, so that the spreadsheet shows it as text instead of running it.
QByteArray HistoryCsv(const QList<THistoryRow>& rows);
// The time format of the history window and of its export.
QString HistoryTime(qint64 ms);
