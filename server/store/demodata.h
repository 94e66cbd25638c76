#pragma once

#include <QString>

class Database;

// The demo world of `serve --demo`: the accounts demo/demo123 (balance 100.00, 10 numbers at once) and
// locked/demo123 (locked), 40 projects of every type and both states, 3 favourites of demo, 200 numbers.
namespace DemoData {

inline constexpr char kUser[] = "demo";
inline constexpr char kPassword[] = "demo123";
inline constexpr char kLockedUser[] = "locked";

// Fills the database when it has no account yet; returns whether it did.
bool FillIfEmpty(Database& db, qint64 now);

} // namespace DemoData
