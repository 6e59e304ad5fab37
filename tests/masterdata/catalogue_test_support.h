// Helpers of the catalogue editor tests: reading the tables back, picking
// list rows like the operator does, and replacing a look-up window for the
// time of a test.
#pragma once

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/window_registry.h"
#include "masterdata/catalogue_windows.h"
#include "platform/database.h"
#include "platform/ui.h"

namespace test {

// One text column of a table, in ID order (or the given condition).
inline std::vector<std::string> column_texts(platform::Database& db, const std::string& table,
                                             const std::string& column, const std::string& condition = {},
                                             const platform::DbParams& params = {}) {
    std::vector<std::string> texts;
    auto rs = db.query("select [" + column + "] from " + table + (condition.empty() ? "" : " where " + condition) +
                           " order by [ID];",
                       params);
    for (; !rs->is_after_last(); rs->move_next()) texts.push_back(rs->read_field(column).text());
    return texts;
}

// One field of the only row of a table whose name column holds the name.
inline std::string field_of(platform::Database& db, const std::string& table, const std::string& name_column,
                            const std::string& name, const std::string& field) {
    auto rs = db.query("select [" + field + "] from " + table + " where [" + name_column + "]=?;", {name});
    return rs->read_field(field).text();
}

inline long long row_count(platform::Database& db, const std::string& table) {
    auto rs = db.query("select count([ID]) as [N] from " + table + ";");
    return static_cast<long long>(rs->read_field("N").number());
}

// The texts of one list column, top to bottom.
inline std::vector<std::string> list_column(const QTreeWidget* list, int column = 0) {
    std::vector<std::string> texts;
    for (int r = 0; r < list->topLevelItemCount(); ++r) texts.push_back(platform::ss(list->topLevelItem(r)->text(column)));
    return texts;
}

// Makes the row whose first cell holds the text current, as a click does.
inline void pick_row(QTreeWidget* list, const std::string& text) {
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        if (platform::ss(list->topLevelItem(r)->text(0)) == text) {
            list->setCurrentItem(list->topLevelItem(r));
            return;
        }
    }
    ADD_FAILURE() << "no list row " << text;
}

// Renames a table for the lifetime of the object, so that every statement of
// a window on it fails; the name comes back even when the test fails.
class TableOutOfReach {
public:
    TableOutOfReach(platform::Database& db, std::string table) : db_(db), table_(std::move(table)) {
        EXPECT_TRUE(db_.execute("alter table [" + table_ + "] rename to [" + table_ + "_away];")) << db_.last_error();
    }
    ~TableOutOfReach() {
        EXPECT_TRUE(db_.execute("alter table [" + table_ + "_away] rename to [" + table_ + "];")) << db_.last_error();
    }

private:
    platform::Database& db_;
    std::string table_;
};

// Replaces a registered window by a stand-in for the lifetime of the object
// (the stand-in runs where the modal window would); the real registrations
// come back afterwards.
class StandInWindow {
public:
    StandInWindow(const std::string& name, std::function<void()> stand_in) {
        core::register_window(name, [stand_in](QWidget*) { stand_in(); });
    }
    ~StandInWindow() { masterdata::register_masterdata_catalogue_windows(); }
};

}  // namespace test
