/*
 * Checks the shared description of the project files, which the editors and the generators both
 * rely on: how a check box is read, which column has which number and name, and which element
 * belongs to which setting. It also checks that the NMEA 2000 rate list converts both ways between
 * index and baud rate.
 */
#include "configurator/editors/project_schema.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct CheckCase {
    const char* cell;
    bool editor, generator;
};

// The editor takes only a capital Y as on, the generators take y as well. Blanks around the letter
// and longer words are off for both.
TEST(ProjectSchema, TheTwoCheckBoxReadingsDifferOnlyInCase)
{
    const CheckCase cases[] = {{"Y", true, true},    {"y", false, true},   {"N", false, false},
                               {"", false, false},   {" Y", false, false}, {"Y ", false, false},
                               {"YES", false, false}, {"1", false, false}};
    for (const CheckCase& c : cases) {
        EXPECT_EQ(editor_check_on(c.cell), c.editor) << "[" << c.cell << "]";
        EXPECT_EQ(generator_check_on(c.cell), c.generator) << "[" << c.cell << "]";
    }
    EXPECT_TRUE(setting_switch_on("1"));
    for (const char* off : {"01", " 1", "true", "", "0"}) EXPECT_FALSE(setting_switch_on(off)) << off;
}

TEST(ProjectSchema, NamedColumnsMatchTheTables)
{
    const FrameListSchema& rx = receive_schema();
    // Columns count from 1, so Count is also the number of the last column.
    EXPECT_EQ(rx.count(), ReceiveCol::Count);
    EXPECT_STREQ(rx.attribute(ReceiveCol::StartByte), "StartByte");
    EXPECT_STREQ(rx.attribute(ReceiveCol::OnReq_Time), "OnReq_Time");
    EXPECT_EQ(rx.column_of("CancelData"), ReceiveCol::CancelData);
    EXPECT_EQ(rx.column_of("cancelData"), std::nullopt); // attribute names keep their case
    // Index 0 is column 1, so the four true values are columns 3, 4, 7 and 8.
    EXPECT_EQ(rx.check_box_columns(),
              (std::vector<bool>{false, false, true, true, false, false, true, true, false, false}));

    const FrameListSchema& tx = transmit_schema();
    EXPECT_EQ(tx.count(), TransmitCol::Count);
    EXPECT_STREQ(tx.attribute(TransmitCol::OnTimer_Time), "OnTimer_Time");
    EXPECT_EQ(tx.column(TransmitCol::OnTimer_Time).generator_default, 1000);
    EXPECT_TRUE(tx.is_check_box(TransmitCol::DataChange));
    // Asking about a column that does not exist gives false here, while column() throws for one
    // past the end.
    EXPECT_FALSE(tx.is_check_box(0));
    EXPECT_THROW(tx.column(TransmitCol::Count + 1), std::out_of_range);
}

TEST(ProjectSchema, EverySettingHasOneElementOfItsOwn)
{
    std::set<std::string> names;
    for (const SettingsElement& e : par_gen_elements()) {
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        // Compares addresses, not contents. If two elements shared a field, the lookup could
        // return only one of them, and the other would fail.
        EXPECT_EQ(&par_gen_element(e.field), &e);
    }
    EXPECT_EQ(names.size(), 7u);
    EXPECT_STREQ(par_gen_element(&ParGenSettings::NMEA2000_TIMEOUT).name, "NMEA2000_TIMEOUT");
    // The generators' defaults for a missing element differ from the window's on purpose.
    EXPECT_EQ(par_gen_element(&ParGenSettings::NMEA2000_TIMEOUT).generator_default, 5);
    EXPECT_EQ(ParGenSettings{}.NMEA2000_TIMEOUT, "0");
}

} // namespace

#include "configurator/generators/bank_compiler.h"

namespace {

TEST(ProjectSchema, OneListOfNmea2000RatesServesTheWindowTheCompilerAndItsInverse)
{
    EXPECT_EQ(nmea2000_rate_text(kNmea2000BitRates[kNmea2000DefaultRateIndex]), "250K");
    EXPECT_EQ(nmea2000_rate_text(1000000), "1000K");
    // Going from index to baud rate and back must end at the same index, which also fails if two
    // entries hold the same rate.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kNmea2000BitRates.size()); ++i)
        EXPECT_EQ(nmea2000_index_for_baud(nmea2000_baud_for_index(i)), i);
    EXPECT_EQ(nmea2000_index_for_baud(62500), std::nullopt);
    // An index outside the list gives 250000, the rate of the default index, while an unknown rate
    // in the other direction gives no index at all.
    EXPECT_EQ(nmea2000_baud_for_index(-1), 250000u);
}

} // namespace
