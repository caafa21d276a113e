// The rows a print of the serial trace view prints, per range kind and display.
#include "trace/serial/SerialPrintRange.h"

#include <gtest/gtest.h>

using namespace serialprint;

TEST(SerialPrintRange, RowsPerKindAndDisplay)
{
    // Packet p has rows 4p .. 4p + 3 in the grid displays and in the split layer.
    const serialprint::RowOfPacket rowOf = [](std::int64_t p, bool last) { return 4 * p + (last ? 3 : 0); };
    struct Case {
        int kind;
        bool packetDisplay;
        int layer;
        std::int64_t first, last, top, bottom;
        serialprint::Rows want;
    };
    const Case cases[] = {
        {kAll, false, 0, 0, 9, 7, 20, {0, 39}},         // grid, the whole trace
        {kFromTo, false, 0, 2, 5, 7, 20, {8, 23}},      // every row of the packets
        {kCurrentView, false, 0, 1, 5, 7, 20, {7, 20}}, // exactly the rows in view
        {kAll, true, 0, 0, 9, 3, 6, {0, 9}},            // packet layer: packet numbers
        {kCurrentView, true, 0, 3, 6, 3, 6, {3, 6}},
        {kFromTo, true, 0, 2, 5, 0, 0, {2, 5}},
        {kFromTo, true, 1, 2, 5, 0, 0, {8, 23}},        // split layer: rows of those packets
        {kAll, true, 2, 0, 9, 0, 0, {0, 39}},           // link layer
    };
    const PacketOfRow packetOf = [](std::int64_t row) { return row / 4; };
    for (const Case& c : cases)
        EXPECT_EQ(PrintRows(c.kind, c.packetDisplay, c.layer, c.first, c.last, c.top, c.bottom, rowOf, packetOf),
                  c.want)
            << c.kind << " " << c.packetDisplay << " " << c.layer;
}

TEST(SerialPrintRange, PacketsWithoutRowsOfTheirOwnAreCutOff)
{
    // Data rows only for packets 4 and 6 (rows 0 and 1); a packet without a
    // row answers the next data packet's row.
    const serialprint::RowOfPacket rowOf = [](std::int64_t p, bool) { return p <= 4 ? 0 : p <= 6 ? 1 : 2; };
    const PacketOfRow packetOf = [](std::int64_t row) { return row == 0 ? 4 : row == 1 ? 6 : 9; };
    struct Case {
        std::int64_t first, last;
        serialprint::Rows want;
    };
    const Case cases[] = {
        {3, 5, {0, 0}},   // the CplD only, not the MWr after packet 5
        {5, 6, {1, 1}},   // the MWr only
        {4, 6, {0, 1}},
        {5, 5, {1, 0}},   // no data row: nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintRows(kFromTo, false, 0, c.first, c.last, 0, 0, rowOf, packetOf), c.want)
            << c.first << ".." << c.last;
}
