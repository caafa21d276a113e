// The border of a waveform cell: lines, frames and the inner box by style.

#include "trace/parallel/WaveformBorder.h"

#include <gtest/gtest.h>

namespace {

using P = CBorderPen;

TEST(WaveformBorder, InnerBoxByStyle)
{
    // Cell (10,20)-(29,35), three-dimensional width 2.
    const CBorderBox cell{10, 20, 29, 35};
    const struct {
        std::uint32_t style;
        bool option;
        CBorderBox inner;
        std::size_t lines;
    } cases[] = {
        {0, false, {10, 20, 29, 35}, 0},              // nothing
        {0, true, {10, 20, 28, 34}, 2},               // the grid lines only
        {0x1 | 0x8, false, {11, 20, 29, 34}, 2},      // thin left and bottom
        {0x20 | 0x40, false, {10, 22, 27, 35}, 4},    // medium top and right
        {0x800, false, {10, 20, 29, 32}, 3},          // thick bottom
        {0x1 | 0x100, false, {13, 20, 29, 35}, 4},    // thin then thick left: thick wins
        {0x1000, true, {12, 22, 27, 33}, 8},          // recessed: no grid lines
        {0x2000, false, {12, 22, 27, 33}, 8},
        {0x4000, false, {10, 22, 29, 33}, 4},         // light top, dark bottom
        {0x4000, true, {10, 22, 28, 32}, 6},
        {0x8000, false, {12, 22, 27, 33}, 8},
    };
    for (const auto& c : cases) {
        const CWaveformBorder b = WaveformBorder(c.style, c.option, 2, cell);
        EXPECT_EQ(b.inner, c.inner) << std::hex << c.style << " " << c.option;
        EXPECT_EQ(b.lines.size(), c.lines) << std::hex << c.style << " " << c.option;
    }
}

TEST(WaveformBorder, PensOfTheFramesAndLines)
{
    const CBorderBox cell{0, 0, 9, 9};
    const std::vector<CBorderLine> recessed = WaveformBorder(0x1000, false, 1, cell).lines;
    const std::vector<CBorderLine> wantRecessed = {
        {0, 0, 9, 0, P::Dark}, {0, 0, 0, 9, P::Dark}, {0, 9, 9, 9, P::Light}, {9, 0, 9, 9, P::Light}};
    EXPECT_EQ(recessed, wantRecessed);
    const std::vector<CBorderLine> raised = WaveformBorder(0x2000, false, 1, cell).lines;
    const std::vector<CBorderLine> wantRaised = {
        {0, 0, 9, 0, P::Light}, {0, 0, 0, 9, P::Light}, {0, 9, 9, 9, P::Dark}, {9, 0, 9, 9, P::Dark}};
    EXPECT_EQ(raised, wantRaised);
    const std::vector<CBorderLine> heading = WaveformBorder(0x4000, true, 1, cell).lines;
    const std::vector<CBorderLine> wantHeading = {
        {0, 0, 9, 0, P::Light}, {0, 9, 9, 9, P::Dark}, {9, 0, 9, 9, P::GridLine}, {0, 8, 9, 8, P::GridLine}};
    EXPECT_EQ(heading, wantHeading);
    const std::vector<CBorderLine> right = WaveformBorder(0x4, false, 1, cell).lines;
    EXPECT_EQ(right, (std::vector<CBorderLine>{{9, 0, 9, 9, P::Cell}}));
}

} // namespace
