// Helpers of the catalogue editor tests: reading the tables back and picking
// list rows like the operator does. The tables out of reach and the stand-in
// look-up windows they use come from tests/support.
#pragma once

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/ui.h"
#include "tests/support/test_database.h"
#include "tests/support/window_test.h"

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

}  // namespace test
