#pragma once

#include <QString>
#include <QStringList>

// Plain, tidy HTML for the service's web pages: one stylesheet, UTF-8, every outside text escaped.
namespace Html {

QString Escape(const QString& text);
// A whole document. With an account name the account menu is shown.
QString Page(const QString& title, const QString& body, const QString& accountName = QString());
QString Message(const QString& text, bool error);
// A table with a header row; cells are escaped.
QString Table(const QStringList& header, const QList<QStringList>& rows);
QString Time(qint64 msSinceEpoch);

} // namespace Html
