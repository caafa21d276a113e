#include "comm/MessageQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

CMessage* Numbered(std::uint32_t n)
{
    std::uint8_t payload[4];
    qb::comm::WriteLe32(payload, n);
    return new CMessage(HOST_CMD_ECHO, 0, 4, payload);
}

std::uint32_t NumberOf(const CMessage* m)
{
    return qb::comm::ReadLe32(m->GetPayload());
}

TEST(MessageQueue, CapacityOneGrowsAndKeepsOrder)
{
    CMessageQueue q(1);
    EXPECT_EQ(q.Capacity(), 1u);
    // The ring keeps one slot free, so the first push already doubles it;
    // the second one doubles again.
    ASSERT_TRUE(q.Push(Numbered(1)));
    EXPECT_EQ(q.Capacity(), 2u);
    ASSERT_TRUE(q.Push(Numbered(2)));
    EXPECT_EQ(q.Capacity(), 4u);
    for (std::uint32_t n : {1u, 2u}) {
        CMessage* m = nullptr;
        ASSERT_TRUE(q.Pop(m));
        EXPECT_EQ(NumberOf(m), n);
        delete m;
    }
    CMessage* m = nullptr;
    EXPECT_FALSE(q.Pop(m));
}

TEST(MessageQueue, ZeroCapacityIsOne)
{
    CMessageQueue q(0);
    EXPECT_EQ(q.Capacity(), 1u);
}

// 3000 messages into a 1024-slot ring that the consumer does not drain, with
// the ring full at several read positions; they come out in push order and
// the pop that finds the queue empty shrinks the ring back.
TEST(MessageQueue, BurstComesOutInOrderWhateverTheReadPosition)
{
    for (std::uint32_t start : {0u, 1u, 500u, 1022u, 1023u}) {
        SCOPED_TRACE(start);
        CMessageQueue q(1024);
        for (std::uint32_t i = 0; i < start; ++i) {
            ASSERT_TRUE(q.Push(Numbered(i)));
            CMessage* m = nullptr;
            ASSERT_TRUE(q.Pop(m));
            delete m;
        }
        for (std::uint32_t i = 0; i < 3000; ++i)
            ASSERT_TRUE(q.Push(Numbered(i)));
        EXPECT_EQ(q.Capacity(), 4096u);
        EXPECT_EQ(q.Count(), 3000u);
        for (std::uint32_t i = 0; i < 3000; ++i) {
            CMessage* m = nullptr;
            ASSERT_TRUE(q.Pop(m));
            ASSERT_EQ(NumberOf(m), i);
            delete m;
        }
        EXPECT_EQ(q.Capacity(), 4096u);
        CMessage* m = nullptr;
        EXPECT_FALSE(q.Pop(m));
        EXPECT_EQ(q.Capacity(), 1024u);
        // Still usable after shrinking.
        ASSERT_TRUE(q.Push(Numbered(7)));
        ASSERT_TRUE(q.Pop(m));
        EXPECT_EQ(NumberOf(m), 7u);
        delete m;
    }
}

TEST(MessageQueue, NullPushChangesNothing)
{
    CMessageQueue q(4);
    EXPECT_FALSE(q.Push(nullptr));
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.Count(), 0u);
}

TEST(MessageQueue, ClearDeletesEverythingAndShrinks)
{
    CMessageQueue q(1024);
    for (std::uint32_t i = 0; i < 2000; ++i)
        ASSERT_TRUE(q.Push(Numbered(i)));
    // An entry whose fields fail the receive check is still ours to delete
    // (LeakSanitizer reports it otherwise).
    ASSERT_TRUE(q.Push(new CMessage(0, 99, 3)));
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.Capacity(), 1024u);
    ASSERT_TRUE(q.Push(Numbered(5)));
    CMessage* m = nullptr;
    ASSERT_TRUE(q.Pop(m));
    EXPECT_EQ(NumberOf(m), 5u);
    delete m;
}

TEST(MessageQueue, DestructorDeletesQueuedMessages)
{
    auto q = std::make_unique<CMessageQueue>(2);
    for (std::uint32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(q->Push(Numbered(i)));
    ASSERT_TRUE(q->Push(new CMessage(1101, 0, 0)));
    q.reset();   // LeakSanitizer checks that nothing is left
}

TEST(MessageQueue, ClosedQueueRefusesEverything)
{
    CMessageQueue q(4);
    ASSERT_TRUE(q.Push(Numbered(1)));
    q.Close();
    EXPECT_TRUE(q.IsClosed());
    CMessage* mine = Numbered(2);
    EXPECT_FALSE(q.Push(mine));   // the caller keeps it
    delete mine;
    CMessage* m = nullptr;
    EXPECT_FALSE(q.Pop(m));
    EXPECT_EQ(m, nullptr);
    q.Clear();
    EXPECT_FALSE(q.Pop(m));
}

// One producer and one consumer at full speed through a small ring that
// must grow while the consumer works: nothing lost, nothing duplicated,
// order kept.
TEST(MessageQueue, TwoThreadStressKeepsEveryMessageInOrder)
{
    constexpr std::uint32_t kCount = 100000;
    CMessageQueue q(4);
    std::thread producer([&] {
        for (std::uint32_t i = 0; i < kCount; ++i) {
            while (!q.Push(Numbered(i)))
                std::this_thread::yield();
        }
    });
    std::uint32_t expected = 0;
    bool inOrder = true;
    while (expected < kCount) {
        CMessage* m = nullptr;
        if (!q.Pop(m)) {
            std::this_thread::yield();
            continue;
        }
        if (NumberOf(m) != expected)
            inOrder = false;
        ++expected;
        delete m;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    CMessage* m = nullptr;
    EXPECT_FALSE(q.Pop(m));
}

}  // namespace
