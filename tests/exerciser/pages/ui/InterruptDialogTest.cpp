// The PCI interrupt dialog keeps its size and position in the program's
// profile under "InterruptDialog": closed at one place, it opens there again.
#include "appbase/FrameServices.h"
#include "exerciser/pages/ui/CInterruptDlg.h"
#include "platform/SettingsStore.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace exer::pages;

// Runs the interrupt dialog against a real settings store in a temporary folder, to check that its
// placement is written on closing and read back on opening. ProfileServices owns the store and
// gives it to the dialog through the global frame services, which SetUp() installs and TearDown()
// clears, so Open() belongs between the two. The key spelled out here has to equal what
// GetProfileSectionKey() builds for "InterruptDialog", because the tests look into the store
// directly.
constexpr const char* kSectionKey = "Software\\Halvarex\\Quorbit5\\InterruptDialog";

class ProfileServices : public appbase::IFrameServices {
public:
    explicit ProfileServices(const std::string& path) : store(path) {}
    plat::SettingsStore* GetProfileStore() override { return &store; }
    std::string GetProfileSectionKey(const std::string& section) override
    {
        return "Software\\Halvarex\\Quorbit5\\" + section;
    }
    plat::SettingsStore store;
};

struct NoSink : IPageSink {
    void ExecuteCommandLine(const std::string&) override {}
    void SendStepCommand(std::uint32_t, const std::string&) override {}
    void ShowMessage(const std::string&, const std::string&, unsigned) override {}
};

class InterruptDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        services = std::make_unique<ProfileServices>(dir.filePath(QStringLiteral("settings")).toStdString());
        appbase::SetFrameServices(services.get());
    }
    void TearDown() override { appbase::SetFrameServices(nullptr); }
    CInterruptDlg* Open()
    {
        auto* dialog = new CInterruptDlg(&sink, [] { return ExerciserStatus_T{}; }, nullptr);
        dialog->show();
        return dialog;
    }
    // Declared before services, so the folder is removed only after the store kept in it has been
    // destroyed.
    QTemporaryDir dir;
    std::unique_ptr<ProfileServices> services;
    NoSink sink;
};

TEST_F(InterruptDialogTest, ClosedWhereItWasLeftItOpensThereAgain)
{
    QPointer<CInterruptDlg> first = Open();
    // Offset from the minimum, so a dialog that merely opened at its minimum size would fail the
    // comparison below.
    const QSize size = first->minimumSize() + QSize(57, 41);
    first->resize(size);
    first->move(210, 170);
    QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("Close")), Qt::LeftButton);
    // Closing only schedules the deletion. No event loop runs here, so the deferred delete is sent
    // by hand before first can become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(services->store.ValueExists(kSectionKey, "WindowPlacement"));

    QPointer<CInterruptDlg> second = Open();
    EXPECT_EQ(second->size(), size);
    EXPECT_EQ(second->pos(), QPoint(210, 170));
    delete second.data();
}

TEST_F(InterruptDialogTest, FirstOpeningWithoutAKeptPlacementKeepsItsOwnSize)
{
    QPointer<CInterruptDlg> dialog = Open();
    EXPECT_GE(dialog->width(), dialog->minimumWidth());
    // Checked while the dialog is still open: showing it must not write a placement.
    EXPECT_FALSE(services->store.ValueExists(kSectionKey, "WindowPlacement"));
    delete dialog.data();
}

} // namespace
