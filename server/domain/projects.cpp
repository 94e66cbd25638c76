/*
 * Reads and writes projects and per-account favourites through Database queries. Each SELECT that
 * returns whole projects lists PROJECT_COLUMNS in a fixed order and hands each row to projectFrom,
 * which reads the columns by position. The catalogue count and page share one WHERE clause with
 * numbered parameters, so both apply the same filter and the count agrees with the pages.
 * Favourites live in their own table, keyed by account and project id.
 */
#include "projects.h"

#include "database.h"

namespace {

// The column order here is the index order projectFrom reads, so adding or moving a column means
// changing both.
#define PROJECT_COLUMNS "p.id, p.name, p.address, p.price, p.type, p.state, p.notes, p.recv_numbers, p.template"

Project projectFrom(const Query& q) {
    Project p;
    p.id = q.integer(0);
    p.name = q.text(1);
    p.address = q.text(2);
    p.price = q.integer(3);
    p.type = static_cast<int>(q.integer(4));
    p.state = static_cast<int>(q.integer(5));
    p.notes = q.text(6);
    p.recvNumbers = q.text(7);
    p.smsTemplate = q.text(8);
    return p;
}

// ?1 is the type, where a negative value matches any type, and ?2 is the name key, where an empty
// key matches any name. ?3 is the favourites-only flag and ?4 the account. Numbering lets ?1 and
// ?2 be used twice and lets CataloguePage append ?5 and ?6.
#define CATALOGUE_WHERE                                                                                                \
    " WHERE (?1 < 0 OR p.type = ?1) AND (?2 = '' OR contains_ci(p.name, ?2))"                                          \
    " AND (?3 = 0 OR p.id IN (SELECT project_id FROM favourites WHERE account_id = ?4))"

} // namespace

bool Project::acceptsRecipient(const QString& recv) const {
    // Empty parts are skipped, so "111,,222" accepts 111 and 222 only. Matching is on exact text,
    // so a blank next to a number is part of it.
    return !recv.isEmpty() && recvNumbers.split(u',', Qt::SkipEmptyParts).contains(recv);
}

namespace Projects {

qint64 Create(Database& db, const Project& p, qint64 ownerId) {
    Query q = db.query("INSERT INTO projects(name, address, price, type, state, notes, recv_numbers, template, "
                       "owner_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.with(p.name, p.address, p.price, p.type, p.state, p.notes, p.recvNumbers, p.smsTemplate);
    // A non-positive ownerId stores NULL as the owner.
    if (ownerId > 0)
        q.bind(9, ownerId);
    else
        q.bindNull(9);
    q.run();
    return db.lastInsertId();
}

std::optional<Project> ById(Database& db, qint64 id) {
    Query q = db.query("SELECT " PROJECT_COLUMNS " FROM projects p WHERE p.id = ?");
    q.with(id);
    if (!q.next())
        return std::nullopt;
    return projectFrom(q);
}

bool Exists(Database& db, qint64 id) {
    Query q = db.query("SELECT 1 FROM projects WHERE id = ?");
    q.with(id);
    return q.next();
}

QList<Project> Favourites(Database& db, qint64 accountId) {
    Query q = db.query("SELECT " PROJECT_COLUMNS " FROM favourites f JOIN projects p ON p.id = f.project_id "
                       "WHERE f.account_id = ? ORDER BY f.id");
    q.with(accountId);
    QList<Project> out;
    while (q.next())
        out.append(projectFrom(q));
    return out;
}

QList<qint64> FavouriteIds(Database& db, qint64 accountId) {
    Query q = db.query("SELECT project_id FROM favourites WHERE account_id = ? ORDER BY id");
    q.with(accountId);
    QList<qint64> out;
    while (q.next())
        out.append(q.integer(0));
    return out;
}

void AddFavourite(Database& db, qint64 accountId, qint64 projectId) {
    // Inserting from a SELECT on projects adds nothing when the project id does not exist. OR
    // IGNORE skips a row that breaks a table constraint instead of failing.
    db.query("INSERT OR IGNORE INTO favourites(account_id, project_id) SELECT ?, id FROM projects WHERE id = ?")
        .with(accountId, projectId)
        .run();
}

void RemoveFavourite(Database& db, qint64 accountId, qint64 projectId) {
    db.query("DELETE FROM favourites WHERE account_id = ? AND project_id = ?").with(accountId, projectId).run();
}

int CatalogueCount(Database& db, const CatalogueFilter& f) {
    Query q = db.query("SELECT count(*) FROM projects p" CATALOGUE_WHERE);
    q.with(f.type, f.key, f.favouritesOnly, f.accountId);
    // Falls back to 0 when no row comes back.
    return q.next() ? static_cast<int>(q.integer(0)) : 0;
}

QList<Project> CataloguePage(Database& db, const CatalogueFilter& f, int pageSize, int pageNo) {
    Query q =
        db.query("SELECT " PROJECT_COLUMNS " FROM projects p" CATALOGUE_WHERE " ORDER BY p.id LIMIT ?5 OFFSET ?6");
    // The offset is (pageNo - 1) * pageSize, computed in 64 bits; for example, page 3 with
    // pageSize 20 skips 40 rows.
    q.with(f.type, f.key, f.favouritesOnly, f.accountId, pageSize, static_cast<qint64>(pageNo - 1) * pageSize);
    QList<Project> out;
    while (q.next())
        out.append(projectFrom(q));
    return out;
}

} // namespace Projects
