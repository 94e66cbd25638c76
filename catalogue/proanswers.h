#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reading the catalogue's answers: the favourites text and the project list.

// The favourites text of an answer "OK" + "|" + ids ("12,@34," gives ",12,34,"); none when the answer is not
// of that form.
std::optional<QString> FavListOf(const QString& answer);
// The project id is among the favourites text: "," + id + "," occurs in it.
bool IsFavourite(const QString& favList, const QString& id);

// One answer to "getprolist": the total of line 1 (0 when it is not a positive number) and the records of the
// later lines that have at least six fields, fields split at grave accents.
struct TProPage {
    int total = 0;
    QList<QStringList> records;
};
TProPage ReadProPage(const QString& answer);

// The price as the list shows it: a positive number rounded to cents in its shortest form, anything else as sent.
QString PriceText(const QString& field);
