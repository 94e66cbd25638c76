#pragma once

#include <QString>
#include <QStringList>

// Plain, tidy HTML for the service's web pages: one stylesheet, UTF-8, every outside text escaped, laid out for
// a phone as well as a desktop.
namespace Html {

inline constexpr char kStyleSheetPath[] = "/css/site.css";

QString Escape(const QString& text);
// A whole document. With an account name the account menu is shown, its sign-out a form carrying logoutToken.
QString Page(const QString& title, const QString& body, const QString& accountName = QString(),
             const QString& logoutToken = QString());
// An error is announced by screen readers (role="alert"); id lets a field name it in aria-describedby.
QString Message(const QString& text, bool error, const QString& id = QString());
// A table with a header row; cells are escaped. Cells keep to one line, so no column is squeezed to a letter a
// line on a phone (the table scrolls sideways instead), except wideColumn, which wraps at a readable width.
QString Table(const QStringList& header, const QList<QStringList>& rows, int wideColumn = -1);
QString Time(qint64 msSinceEpoch);
QByteArray StyleSheet();

} // namespace Html
