// The running program takes the requests of later starts while its window
// stays responsive: a client that trickles bytes, or never ends its request,
// is dropped at the deadline and the GUI thread keeps running meanwhile.
#include "app/ui/AppFixture.h"

#include "app/LocalClient.h"
#include "app/SingleInstance.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using qbtest::AppFixture;

class SingleInstanceTest : public AppFixture {
protected:
    // Runs the Qt loop until done() or the limit; returns the longest pause
    // between two ticks of a 20 ms GUI timer, in milliseconds.
    qint64 RunLoopWhile(const std::function<bool()>& busy, int limitMs) {
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(20);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - lastTick);
            lastTick = now;
        });
        ticker.start();
        while (busy() && clock.elapsed() < limitMs) qbtest::PumpEvents(20);
        longest = std::max(longest, clock.elapsed() - lastTick);
        return longest;
    }
};

TEST_F(SingleInstanceTest, TricklingClientNeverFreezesTheWindowAndIsDroppedAtTheDeadline) {
    ASSERT_TRUE(Start({}));
    const std::string path = app::CSingleInstance::DefaultSocketPath();
    ASSERT_EQ(path.rfind(env.Path("runtime/quorbit5/"), 0), 0u);

    // One byte every 100 ms of a request that would take 8 s, until the
    // program hangs up.
    std::atomic<bool> done{false};
    std::atomic<bool> droppedByProgram{false};
    std::atomic<int> sentBytes{0};
    std::thread client([&] {
        const int fd = qbtest::ConnectLocal(path);
        if (fd >= 0) {
            const std::string slow = "/tmp/a-file-name-that-comes-slowly.stp";
            for (int i = 0; i < 80 && !droppedByProgram; ++i) {
                const char byte = slow[static_cast<std::size_t>(i) % slow.size()];
                if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
                    droppedByProgram = true;
                    break;
                }
                ++sentBytes;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                char answer = 0;
                const ssize_t n = ::recv(fd, &answer, 1, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) droppedByProgram = true;
            }
            ::close(fd);
        }
        done = true;
    });
    const qint64 longestPause = RunLoopWhile([&] { return !done; }, 20000);
    client.join();
    // The window went on working the whole time (a blocked loop pauses
    // for as long as the client keeps sending).
    EXPECT_LT(longestPause, 1500);
    EXPECT_TRUE(droppedByProgram);
    EXPECT_LT(sentBytes.load(), 80);

    // A proper later start is still answered.
    app::CSingleInstance second(path);
    ASSERT_EQ(second.Start(), app::CSingleInstance::Role::Secondary);
    std::atomic<bool> answered{false};
    std::atomic<bool> finished{false};
    std::thread later([&] {
        answered = second.SendFiles({});
        finished = true;
    });
    RunLoopWhile([&] { return !finished; }, 20000);
    later.join();
    EXPECT_TRUE(answered);
}

// Connections that send nothing take no time of the window either, and
// more than a few at once are refused at once.
TEST_F(SingleInstanceTest, SilentClientsAreDroppedWithoutHoldingTheWindow) {
    ASSERT_TRUE(Start({}));
    const std::string path = app::CSingleInstance::DefaultSocketPath();
    // More clients than the listening queue holds: they connect as the
    // program accepts, so from a thread of their own.
    std::vector<int> fds(12, -1);
    std::atomic<bool> connected{false};
    std::thread clients([&] {
        for (int& fd : fds) fd = qbtest::ConnectLocal(path);
        connected = true;
    });
    RunLoopWhile([&] { return !connected; }, 20000);
    clients.join();
    for (int fd : fds) ASSERT_GE(fd, 0);
    auto allClosed = [&] {
        for (int fd : fds) {
            char c;
            if (::recv(fd, &c, 1, MSG_DONTWAIT) != 0) return false;
        }
        return true;
    };
    const qint64 longestPause = RunLoopWhile([&] { return !allClosed(); }, 20000);
    EXPECT_TRUE(allClosed());
    EXPECT_LT(longestPause, 1500);
    for (int fd : fds) ::close(fd);
}

} // namespace
