// The rule by which a settings value counts as on, and the whole-number part
// read from a settings text.
#include "core/program_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "core/decimal.h"

namespace {

TEST(ProgramSettingsTest, SettingCountsAsOneWithinTheTolerance) {
    const std::pair<const char*, bool> cases[] = {{"1", true},     {"1.00000005", true}, {"0.99999995", true},
                                                  {"1.001", false}, {"0", false},         {"", false},
                                                  {"abc", false},   {"2", false}};
    for (const auto& [text, on] : cases) EXPECT_EQ(core::setting_counts_as_one(text), on) << text;
}

TEST(ProgramSettingsTest, WholeNumberPartIsCutTowardZeroAndHeldWithinInt) {
    const std::pair<const char*, int> cases[] = {{"11", 11},   {"11.9", 11}, {"-2.5", -2}, {"", 0},
                                                 {"abc", 0},   {"30字节", 30}, {"1e30", INT_MAX}, {"-1e30", INT_MIN}};
    for (const auto& [text, whole] : cases) EXPECT_EQ(core::whole_number_part(text), whole) << text;
}

}  // namespace
