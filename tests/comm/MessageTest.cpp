/*
 * Checks the eight-byte message header and the CMessage buffer built around it. Table cases go
 * through the header check both as separate fields and after encoding and decoding. The message
 * tests then compare whole buffers byte by byte, so the wire layout is fixed here, and cover
 * empty, unfilled and impossibly large payloads. The data type decides how the data length is
 * found.
 */
#include "comm/DeviceCommands.h"
#include "comm/Message.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct HeaderCase {
    std::uint16_t command;
    std::uint8_t busType;
    std::uint8_t dataType;
    std::uint32_t length;
    bool valid;
};

TEST(MessageHeader, CheckTable)
{
    // The accepted limits are command 1 to 1100, bus type up to 10, data type up to 1 and length
    // up to 0x1400000. The first five rows each break one limit by one; the 1100 row sits on all
    // the upper limits at once.
    const HeaderCase cases[] = {
        {0, 0, 0, 0, false},
        {1101, 0, 0, 0, false},
        {1, 11, 0, 0, false},
        {1, 0, 2, 0, false},
        {1, 0, 0, 0x1400001, false},
        {0xFFFF, 0xFF, 0xFF, 0xFFFFFFFF, false},
        {1100, 10, 1, 0x1400000, true},
        {1, 0, 0, 0, true},
        {HOST_CMD_KEEP_ALIVE, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qb::comm::IsValidHeader(c.command, c.busType, c.dataType, c.length), c.valid)
            << "cmd " << c.command << " bus " << int(c.busType) << " dt " << int(c.dataType) << " len "
            << c.length;
        std::uint8_t raw[8];
        qb::comm::EncodeHeader({c.command, c.busType, c.dataType, c.length}, raw);
        EXPECT_EQ(qb::comm::IsValidHeader(qb::comm::DecodeHeader(raw)), c.valid);
    }
}

TEST(MessageHeader, WordHelpersInBothByteOrders)
{
    std::array<std::uint8_t, 4> le{}, be{};
    qb::comm::WriteLe32(le.data(), 0x11223344u);
    qb::comm::WriteBe32(be.data(), 0x11223344u);
    EXPECT_EQ(le, (std::array<std::uint8_t, 4>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(be, (std::array<std::uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(qb::comm::ReadLe32(le.data()), 0x11223344u);
    EXPECT_EQ(qb::comm::ReadBe32(be.data()), 0x11223344u);
    // A set top bit at either end would expose sign extension when the bytes are shifted together.
    const std::uint8_t high[4] = {0xFF, 0x00, 0x00, 0x80};
    EXPECT_EQ(qb::comm::ReadBe32(high), 0xFF000080u);
    EXPECT_EQ(qb::comm::ReadLe32(high), 0x800000FFu);
}

TEST(Message, EmptyPayloadIsHeaderOnly)
{
    CMessage m(0x0321, 0, 0);
    ASSERT_EQ(m.GetBufferSize(), 8u);
    EXPECT_EQ(m.GetPayload(), nullptr);
    EXPECT_TRUE(m.HasValidHeader());
    const std::array<std::uint8_t, 8> expected{0x21, 0x03, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(m.GetBuffer(), m.GetBuffer() + 8),
              std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

TEST(Message, HeaderAndPayloadInWireLayout)
{
    const std::uint8_t payload[5] = {1, 2, 3, 4, 5};
    CMessage m(0x1234, 7, 5, payload, 1);
    ASSERT_EQ(m.GetBufferSize(), 13u);
    // Command and length are stored low byte first: 0x1234 becomes 34 12, and length 5 becomes 5 0
    // 0 0.
    const std::vector<std::uint8_t> expected{0x34, 0x12, 7, 1, 5, 0, 0, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(std::vector<std::uint8_t>(m.GetBuffer(), m.GetBuffer() + 13), expected);
    EXPECT_EQ(m.GetPayload(), m.GetBuffer() + 8);
    EXPECT_EQ(m.GetCommand(), 0x1234);
    EXPECT_EQ(m.GetBusType(), 7);
    EXPECT_EQ(m.GetDataType(), 1);
}

TEST(Message, NullPayloadSourceLeavesZeroedArea)
{
    CMessage m(5, 0, 16);
    ASSERT_NE(m.GetPayload(), nullptr);
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(m.GetPayload()[i], 0);
}

TEST(Message, SetDataTypeChangesFieldOnly)
{
    CMessage m(5, 0, 4);
    m.SetDataType(1);
    EXPECT_EQ(m.GetDataType(), 1);
    // The setter leaves the encoded header alone, so byte 3 of the buffer still holds the type
    // given at construction.
    EXPECT_EQ(m.GetBuffer()[3], 0);
}

struct DataLengthCase {
    std::uint8_t dataType;
    std::vector<std::uint8_t> payload;
    std::uint32_t expected;
};

TEST(Message, GetDataLength)
{
    // Type 0 counts the whole payload. Type 1 reads a length word from the first four bytes and
    // caps it at the payload size: 100 in a six-byte payload gives 6.
    const DataLengthCase cases[] = {
        {0, {}, 0},
        {0, {4, 0, 0, 0, 9, 9, 9, 9, 9, 9}, 10},
        {1, {}, 0},
        {1, {4, 0, 0, 0, 9, 9, 9, 9, 9, 9}, 4},
        {1, {4, 0, 0, 0}, 4},
        {1, {0, 0, 0, 0, 1}, 0},
        {1, {7}, 1},                         // shorter than the length word
        {1, {0xFF, 0xFF}, 2},
        {1, {0xFF, 0xFF, 0xFF}, 3},
        {1, {0xFF, 0xFF, 0xFF, 0xFF, 1}, 5},  // never more than the payload holds
        {1, {100, 0, 0, 0, 1, 2}, 6},
    };
    for (const auto& c : cases) {
        CMessage m(5, 0, static_cast<std::uint32_t>(c.payload.size()),
                   c.payload.empty() ? nullptr : c.payload.data());
        m.SetDataType(c.dataType);
        EXPECT_EQ(m.GetDataLength(), c.expected) << "payload size " << c.payload.size();
    }
}

TEST(Message, ImpossibleSizeThrowsTheConstructorText)
{
    try {
        // Adding the eight header bytes in 32 bits would wrap to 7, so this size must be refused,
        // not allocated.
        CMessage m(5, 0, 0xFFFFFFFFu);
        FAIL() << "no exception";
    } catch (const CMessageError& e) {
        EXPECT_STREQ(e.what(), "Error with new in CMessage::CMessage()\n");
    }
}

}  // namespace
