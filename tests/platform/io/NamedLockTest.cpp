/*
 * Checks that a named lock admits one holder at a time, both between two objects in one process
 * and between two processes, and that odd names still map to separate files in the runtime folder.
 * The process test steps parent and child through a fixed sequence with two pipes.
 */
#include "platform/NamedLock.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process id keeps test runs going on at the same time from contending for one lock.
std::string UniqueName(const char* base) { return std::string(base) + "-" + std::to_string(::getpid()); }

TEST(NamedLock, SecondHolderInProcessIsRefused) {
    const std::string name = UniqueName("QuorbitTestLock");
    plat::NamedLock first(name);
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_TRUE(first.IsHeld());
    plat::NamedLock second(name);
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_TRUE(second.TryAcquire());
}

TEST(NamedLock, HolderInAnotherProcessIsRefused) {
    // The name is built before the fork, because the child has a different process id and would
    // otherwise ask for another lock.
    const std::string name = UniqueName("QuorbitTestLock/child");
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    // The child starts before the lock is taken, so only the file lock can refuse it.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each byte is a turn: the parent sends "g" once it holds the lock, the child answers "x"
        // after being refused, and the parent sends "r" after releasing.
        char c;
        if (::read(toChild[0], &c, 1) != 1) _exit(3);
        plat::NamedLock lock(name);
        bool refused = !lock.TryAcquire();
        if (::write(toParent[1], "x", 1) != 1) _exit(4);
        if (::read(toChild[0], &c, 1) != 1) _exit(5);   // parent released
        bool acquired = lock.TryAcquire();
        _exit(refused && acquired ? 0 : 1);
    }
    plat::NamedLock lock(name);
    ASSERT_TRUE(lock.TryAcquire());
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    char c;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    lock.Release();
    ASSERT_EQ(::write(toChild[1], "r", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);
}

TEST(NamedLock, NamesCannotLeaveTheLockFolder) {
    // Names with separators and dots stay distinct locks and files in the folder.
    plat::NamedLock a("../../etc/passwd");
    plat::NamedLock b("..\\..\\etc\\passwd");
    ASSERT_TRUE(a.TryAcquire());
    EXPECT_TRUE(b.TryAcquire());
    int found = 0;
    // Both separators become "_", so the two names share this prefix and only what follows it can
    // tell their files apart.
    for (const auto& file : plat::ListFolder(plat::RuntimeFolder()))
        if (file.rfind("quorbit5-.._.._etc_passwd-", 0) == 0) ++found;
    EXPECT_GE(found, 2);
}

} // namespace
