// The optional decoder library, loaded from built stand-ins.
#include "panes/logs/IpmiDecoderLibrary.h"
#include "panes/logs/IpmiWordQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

std::string Stub(const char* variant)
{
    return std::string(QB_IPMI_STUB_DIR) + "/" + variant + "/" + logs::kIpmiDecoderFileName;
}

TEST(IpmiDecoderLibrary, DecodesThroughTheEntry)
{
    logs::CIpmiDecoderLibrary lib;
    ASSERT_TRUE(lib.Load(Stub("good"))) << lib.Error();
    const std::uint16_t words[] = {0x00A1, 0x0012, 0x0013};
    std::string text;
    // Three words are offered and 2 comes back, so the result is not simply the number of words
    // passed in.
    EXPECT_EQ(lib.Decode(words, 3, text), 2);
    EXPECT_EQ(text, "Read 2 bytes");
    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    // Without a library Decode returns -1 and empties the text. It still held "Read 2 bytes", so
    // old output cannot pass for a new result.
    EXPECT_EQ(lib.Decode(words, 3, text), -1);
    EXPECT_EQ(text, "");
}

TEST(IpmiDecoderLibrary, TextIsCutAt1023Characters)
{
    logs::CIpmiDecoderLibrary lib;
    ASSERT_TRUE(lib.Load(Stub("long"))) << lib.Error();
    const std::uint16_t words[] = {0x00A0, 0x0012};
    std::string text;
    // Cutting the text is no failure: the result is still 2.
    EXPECT_EQ(lib.Decode(words, 2, text), 2);
    EXPECT_EQ(text, std::string(1023, 'L'));
}

TEST(IpmiDecoderLibrary, MissingEntryOrFileOrRelativePathLoadsNothing)
{
    logs::CIpmiDecoderLibrary lib;
    // A library that opens but lacks the entry is not kept, so IsLoaded() stays false.
    EXPECT_FALSE(lib.Load(Stub("noentry")));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_FALSE(lib.Load(Stub("absent")));
    EXPECT_FALSE(lib.IsLoaded());
    // A bare name would let the system loader search its own directories, and a relative path
    // would depend on the working directory. Both are refused.
    EXPECT_FALSE(lib.Load("libIpmiDecoder.so"));
    EXPECT_FALSE(lib.Load("good/libIpmiDecoder.so"));
    EXPECT_FALSE(lib.IsLoaded());
}

TEST(IpmiWordQueue, CapDropsAndCountsOnce)
{
    // The cap counts words, not pushes. {4, 5, 6, 7} keeps 4 and 5 and still returns true; {8}
    // finds no room and returns false. That makes 2 + 1 = 3 dropped.
    logs::CIpmiWordQueue queue(5);
    EXPECT_TRUE(queue.Push({1, 2, 3}));
    EXPECT_TRUE(queue.Push({4, 5, 6, 7}));
    EXPECT_FALSE(queue.Push({8}));
    EXPECT_EQ(queue.Size(), 5u);
    EXPECT_EQ(queue.TakeDropped(), 3u);
    // Taking the count resets it, so each loss is reported once.
    EXPECT_EQ(queue.TakeDropped(), 0u);
    EXPECT_EQ(queue.Take(2), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(queue.Take(10), (std::vector<std::uint16_t>{3, 4, 5}));
    EXPECT_TRUE(queue.Take(10).empty());
}

TEST(IpmiWordQueue, WritersAndReaderInParallel)
{
    // The writers push 4 * 2000 * 2 = 16000 words in all. The default cap has to hold whatever the
    // reader has not yet taken, since no drop is expected.
    logs::CIpmiWordQueue queue;
    constexpr int kWriters = 4, kPushes = 2000;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&queue, w] {
            for (int i = 0; i < kPushes; ++i) queue.Push({static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(i)});
        });
    std::size_t taken = 0;
    while (taken < static_cast<std::size_t>(kWriters * kPushes * 2)) taken += queue.Take(1000).size();
    // Each thread must be joined before the vector is destroyed, because destroying a joinable
    // std::thread ends the program.
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(taken, static_cast<std::size_t>(kWriters * kPushes * 2));
    EXPECT_EQ(queue.TakeDropped(), 0u);
}

} // namespace
