/*
 * Gives each dialog test its own message bus and device table, and answers message boxes without a
 * user. SetUp installs a responder that stores each request in boxes and returns OK, then creates
 * the interface on the fixture's bus. Tests build entries with Fixed or Found, put them in the
 * table with Add, let Qt catch up with Flush and read the shown cells with Row.
 */
#pragma once
// Private settings, answered message boxes and a device table for the
// device dialog tests.

#include "app/TestEnv.h"
#include "comm/ICOMInterface.h"
#include "platform/MessageBus.h"
#include "platform/Socket.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qbtest {

// The text must be a valid address, as the parse result is dereferenced unchecked.
inline std::uint32_t Ip(const char* text) { return *plat::ParseIPv4(text); }

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return uikit::IDOK;
        });
        CommConfig config;
        config.bus = &bus;
        config.discoveryScope = 0;
        com = std::make_unique<ICOMInterface>(config);
    }
    // The responder captures this, so it has to go before the fixture does.
    void TearDown() override { uikit::SetMessageBoxResponder({}); }

    std::uint16_t Add(CScanInfo info) { return com->AddDevice(info); }
    static CScanInfo Fixed(const char* address, std::uint16_t port, const char* name = "Bench") {
        return CScanInfo(CScanInfo::kInterfaceIp, port, false, 0, name, CScanInfo::kStateClosed, CScanInfo::kNoId,
                         Ip(address), CScanInfo::kNoAddress, true, CScanInfo::kNoBus);
    }
    static CScanInfo Found(const char* address, std::uint32_t serial, const char* name, int busType = 0) {
        return CScanInfo(CScanInfo::kInterfaceIp, 24000, false, serial, name, CScanInfo::kStateClosed, CScanInfo::kNoId,
                         Ip(address), CScanInfo::kNoAddress, false, static_cast<std::uint32_t>(busType));
    }
    static void Flush() {
        // Repeated so that events posted while handling earlier ones also get a turn.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // A row past the end gives an empty list.
    static QStringList Row(QTreeWidget* list, int row) {
        QStringList cells;
        if (QTreeWidgetItem* item = list->topLevelItem(row))
            for (int c = 0; c < list->columnCount(); ++c) cells << item->text(c);
        return cells;
    }

    TestEnv env;
    plat::MessageBus bus;
    // Declared after the bus it points to, so it is destroyed first.
    std::unique_ptr<ICOMInterface> com;
    std::vector<uikit::MessageBoxRequest> boxes;
};

} // namespace qbtest
