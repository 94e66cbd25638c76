#pragma once

#include <QList>
#include <QString>

#include <optional>

class Database;

// Project types on the wire: 0 receives SMS, 1 sends SMS, 2 both. State 1 is normal, 0 under review.
struct Project {
    qint64 id = 0;
    QString name;
    QString address;
    qint64 price = 0; // cents
    int type = 0;
    int state = 1;
    QString notes;
    QString recvNumbers; // numbers an SMS may be sent to, joined by ","
    QString smsTemplate; // see RenderSms
    bool receives() const { return type == 0 || type == 2; }
    bool sends() const { return type == 1 || type == 2; }
    bool acceptsRecipient(const QString& recv) const;
};

struct CatalogueFilter {
    int type = -1; // -1: every type
    QString key;   // part of the name, any letter case
    bool favouritesOnly = false;
    qint64 accountId = 0;
};

// Every function here expects the caller to hold a Transaction.
namespace Projects {

qint64 Create(Database& db, const Project& project, qint64 ownerId);
std::optional<Project> ById(Database& db, qint64 id);
bool Exists(Database& db, qint64 id);

// The account's favourites in the order they were added.
QList<Project> Favourites(Database& db, qint64 accountId);
QList<qint64> FavouriteIds(Database& db, qint64 accountId);
void AddFavourite(Database& db, qint64 accountId, qint64 projectId);
void RemoveFavourite(Database& db, qint64 accountId, qint64 projectId);

int CatalogueCount(Database& db, const CatalogueFilter& filter);
// Page pageNo (from 1) of pageSize projects in id order.
QList<Project> CataloguePage(Database& db, const CatalogueFilter& filter, int pageSize, int pageNo);

} // namespace Projects
