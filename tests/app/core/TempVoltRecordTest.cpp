// The meter's held record: nominal until the first sample, the empty record
// when laid out without a board, the latest sample otherwise.
#include "app/TempVoltRecord.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TempVoltRecord, NominalUntilTheFirstSampleThenTheSampleAndEmptyWithoutABoard) {
    app::TempVoltRecord meter;
    const app::TempVoltRecord::Stamp nominal = {0x23, 0x23, 0x35, 0x35, 0x99, 0x04, 0x00, 0x06, 0x33, 0x07,
                                                0x00, 0x0A, 0x33, 0x0D, 0x00, 0x14, 0x00, 0x30, 0x23, 0x00,
                                                0x00, 0x30, 0x33, 0x0D, 0x33, 0x07, 0x33, 0x07};
    EXPECT_EQ(meter.GetStamp(), nominal);
    SensorReadings_T nominalReadings;
    std::memcpy(&nominalReadings, nominal.data(), sizeof nominalReadings);
    EXPECT_EQ(nominalReadings.boardTemperature, 35);
    EXPECT_EQ(nominalReadings.externalTemperature, 53);
    EXPECT_EQ(nominalReadings.target12V, 12 * 1024);

    meter.Layout(true);   // with a board the record stays
    EXPECT_EQ(meter.GetStamp(), nominal);
    SensorReadings_T r{};
    r.boardTemperature = 41;
    r.target3V3 = 3379;
    r.amcDut1V8 = 1843;
    meter.SetReadings(r);
    EXPECT_EQ(std::memcmp(meter.GetStamp().data(), &r, sizeof r), 0);

    meter.Layout(false);
    app::TempVoltRecord::Stamp empty{};
    for (int i : {0, 1, 2, 3, 18}) empty[static_cast<std::size_t>(i)] = 0xFF;
    EXPECT_EQ(meter.GetStamp(), empty);
    EXPECT_EQ(app::TempVoltRecord::EmptyRecord(), empty);
}
