/*
 * Hands a log bar its services as lambdas over the fixture's own fields, so a test can change the
 * bar's surroundings by assigning board_, connection_ or refuse_, even after the bar is made.
 * SetUp creates the empty folder and the store, Services points the bar at them, and TearDown
 * removes both, so a bar must be gone by then. Accepted requests pass through the send lambda into
 * sent_, which mutex_ guards and Sent() copies out. WaitFor and Turn run the event loop, without
 * which posted lines do not appear.
 */
#pragma once
// A log bar's surroundings in a test: a private settings file and log
// folder, a board, a connection and a device that records the requests.

#include "panes/logs/LogServices.h"
#include "platform/SettingsStore.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace logtest {

namespace fs = std::filesystem;

struct Request {
    std::uint16_t command;
    std::vector<std::uint8_t> payload;
    std::uint32_t Value() const
    {
        // Low byte first: 01 00 00 00 gives 1. Another length gives 0xFFFFFFFF, which matches
        // neither the start value 1 nor the stop value 0.
        return payload.size() == 4 ? payload[0] | payload[1] << 8 | payload[2] << 16 | static_cast<std::uint32_t>(payload[3]) << 24
                                   : 0xFFFFFFFFu;
    }
};

class LogBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run in parallel out of each other's folders.
        dir_ = fs::temp_directory_path() / ("logs65-bar-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "log");
        store_ = std::make_unique<plat::SettingsStore>((dir_ / "settings.json").string());
    }
    void TearDown() override
    {
        store_.reset();
        fs::remove_all(dir_);
    }

    logs::LogBarServices Services(const char* key)
    {
        logs::LogBarServices s;
        s.store = store_.get();
        s.sectionKey = key;
        s.logFolder = (dir_ / "log").string() + "/";
        s.board = [this] { return board_; };
        s.exerciserEnabled = [this] { return exerciser_; };
        s.connectionState = [this] { return connection_; };
        s.debugMode = [this] { return debug_; };
        s.send = [this](std::uint16_t command, const std::vector<std::uint8_t>& payload) {
            // Counted before the refusal, so attempts_ includes requests that never reach sent_.
            ++attempts_;
            if (connection_ != 1 || refuse_) return false;
            std::lock_guard lock(mutex_);
            sent_.push_back({command, payload});
            return true;
        };
        return s;
    }

    std::vector<Request> Sent()
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }

    static std::string ReadAll(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the event loop until the condition holds (generous time-out).
    static bool WaitFor(const std::function<bool()>& condition, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > ms) return false;
            qbtest::PumpEvents(10);
        }
        return true;
    }
    static void Turn()
    {
        // Several rounds, because handling one event may post another.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    fs::path dir_;
    std::unique_ptr<plat::SettingsStore> store_;
    logs::BoardFacts board_{4, 3, 0};   // PCI Express with the AMC active adapter
    bool exerciser_ = true;
    int connection_ = 1;
    bool debug_ = false;
    bool refuse_ = false;
    std::mutex mutex_;
    std::vector<Request> sent_;
    std::atomic<int> attempts_{0};
};

} // namespace logtest
