// A restaurant of a chosen size written straight into the run's database
// for the benchmarks: dining tables, the dish and drink catalogues, drink
// stock and purchases, and years of settled seatings with their items.
#pragma once

#include <string>

#include "platform/database.h"

namespace bench {

struct RestaurantSize {
    int tables = 60;
    int seatings = 0;          // settled seatings, spread over the days before 2026-12-01
    int items_per_seating = 4; // on average: 3 to 5 dishes and drinks
    int purchases = 0;         // drink purchase lines
    // The settled seatings were held at the first that many tables (0: at
    // all tables), two sittings a day each; so the same history fits
    // restaurants of different sizes.
    int history_tables = 0;
    int joined_every = 0;      // every n-th settled seating had a second table joined (0: none)
    int members = 0;           // member cards "M00000001", "M00000002", ... without password
};

// Empties the program's tables and writes a restaurant of that size in one
// transaction, many rows per statement. Ends the process on a failed statement.
void fill_restaurant(platform::Database& db, const RestaurantSize& size);

// The same restaurant, but when the database holds the settled seatings,
// items and joins of that size already (as fill_restaurant wrote them),
// those stay and only every other row is written anew: a benchmark that
// measures on a large history writes it once for all its cases.
void refill_restaurant(platform::Database& db, const RestaurantSize& size);

// Lets the engine gather the statistics its planner uses, as a server does by
// itself soon after such a load (PostgreSQL's autovacuum, which also
// vacuums, InnoDB's automatic recalculation); nothing on SQLite, which gathers
// none unless told (and the program does not tell it).
void gather_statistics(platform::Database& db);

// The number of item rows fill_restaurant writes for that many seatings.
int item_rows_for(const RestaurantSize& size);

// Table names "A001", "A002", ...
std::string table_name(int index);

// Date text "2026-11-30" minus the given number of days, unpadded.
std::string day_text(int days_before);

}  // namespace bench
