// The raw trace file of the problem report: the header's checks and the
// file's bytes (header, whole blocks, the exact last block).
#include "comm/RawTraceDump.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutWord(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A header reply: the mark, the two part sizes, N bytes beyond 256 (filled
// with 0xEE) and the block size; `extraHeld` is how many of them it holds.
Bytes Header(std::uint32_t part0, std::uint32_t part1, std::uint32_t extra, std::uint32_t block, std::uint32_t extraHeld)
{
    Bytes b(256 + extraHeld, 0);
    std::memcpy(b.data(), "Raw Trace Memory", 16);
    PutWord(b, 72, part0);
    PutWord(b, 100, part1);
    PutWord(b, 104, extra);
    PutWord(b, 108, block);
    for (std::uint32_t i = 0; i < extraHeld; ++i) b[256 + i] = 0xEE;
    return b;
}

TEST(RawTraceDump, HeaderChecks)
{
    struct Case {
        const char* name;
        Bytes payload;
        bool accepted;
        std::uint64_t size;
        std::uint32_t headerLength;
    };
    Bytes noMark = Header(8, 0, 0, 4, 0);
    noMark[14] = 'X';
    Bytes markOnly(15);
    std::memcpy(markOnly.data(), "Raw Trace Memor", 15);
    const Case cases[] = {
        {"plain", Header(100, 28, 16, 64, 16), true, 128, 272},
        {"sizes summed beyond 32 bits", Header(0xFFFFFFFF, 0xFFFFFFFF, 0, 0x1400000, 0), true, 0x1FFFFFFFEull, 256},
        {"no trace: block size unread", Header(0, 0, 0, 0, 0), true, 0, 256},
        {"extra bytes beyond the payload", Header(8, 0, 17, 4, 16), false, 0, 0},
        {"extra count near 2^32", Header(8, 0, 0xFFFFFFF0, 4, 0), false, 0, 0},
        {"block size 0 with a trace", Header(8, 0, 0, 0, 0), false, 0, 0},
        {"block size above a message", Header(8, 0, 0, 0x1400001, 0), false, 0, 0},
        {"shorter than 256 bytes", markOnly, false, 0, 0},
        {"no mark", noMark, false, 0, 0},
        {"empty", Bytes{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto h = qb::comm::ReadRawTraceHeader(c.payload.empty() ? nullptr : c.payload.data(),
                                               static_cast<std::uint32_t>(c.payload.size()), &error);
        ASSERT_EQ(h.has_value(), c.accepted) << error;
        if (!h) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(h->traceSize, c.size);
        EXPECT_EQ(h->headerLength, c.headerLength);
    }
}

// 256 + 8 header bytes, then blocks of 8 for a trace of 6 + 5 = 11 bytes:
// one whole block and a last one of exactly 3 bytes (no whole word).
TEST(RawTraceDump, FileHoldsTheHeaderAndTheBlocksByteForByte)
{
    char pattern[] = "/tmp/qb_rawtrace_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/PROBLEMDUMPTRACE.RTS";
    const Bytes header = Header(6, 5, 8, 8, 8);
    const auto h = qb::comm::ReadRawTraceHeader(header.data(), static_cast<std::uint32_t>(header.size()));
    ASSERT_TRUE(h);
    qb::comm::CRawTraceDump dump;
    // Before the header nothing is taken.
    const Bytes first = {1, 2, 3, 4, 5, 6, 7, 8, 9};   // one byte more than a block
    EXPECT_EQ(dump.AddBlock(first.data(), 9), qb::comm::CRawTraceDump::Block::Refused);
    ASSERT_TRUE(dump.Begin(path, *h, header.data()));
    EXPECT_EQ(dump.Expected(), 264u + 11u);
    EXPECT_EQ(dump.AddBlock(first.data(), 9), qb::comm::CRawTraceDump::Block::More);
    EXPECT_EQ(dump.NextBlock(), 1u);
    EXPECT_EQ(dump.Remaining(), 3u);
    const Bytes shortBlock = {0xA1, 0xA2};
    std::string error;
    EXPECT_EQ(dump.AddBlock(shortBlock.data(), 2, &error), qb::comm::CRawTraceDump::Block::Refused);
    EXPECT_FALSE(error.empty());
    const Bytes last = {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8};
    EXPECT_EQ(dump.AddBlock(last.data(), 8), qb::comm::CRawTraceDump::Block::Done);
    EXPECT_EQ(dump.Percent(), 100);
    EXPECT_EQ(dump.AddBlock(last.data(), 8), qb::comm::CRawTraceDump::Block::Refused);
    dump.Close();
    Bytes expected(header.begin(), header.begin() + 264);
    expected.insert(expected.end(), first.begin(), first.begin() + 8);
    expected.insert(expected.end(), last.begin(), last.begin() + 3);
    EXPECT_EQ(plat::ReadFileBytes(path), expected);
    std::filesystem::remove_all(folder);
}

} // namespace
