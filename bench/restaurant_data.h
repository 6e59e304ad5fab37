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
};

// Empties the program's tables and writes a restaurant of that size in one
// transaction, many rows per statement. Ends the process on a failed statement.
void fill_restaurant(platform::Database& db, const RestaurantSize& size);

// The number of item rows fill_restaurant writes for that many seatings.
int item_rows_for(const RestaurantSize& size);

// Table names "A001", "A002", ...
std::string table_name(int index);

// Date text "2026-11-30" minus the given number of days, unpadded.
std::string day_text(int days_before);

}  // namespace bench
