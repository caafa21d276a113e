// A window's size and position go into the settings store under its key and
// come back from a store reopened on the same file; other keys, a missing
// store and a damaged value leave a window where it is.

#include "uikit/DialogPlacement.h"

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>

namespace {

constexpr const char* kKey = "Software\\Halvarex\\Quorbit5\\InterruptDialog";

TEST(DialogPlacement, SavedPlacementComesBackFromTheReopenedStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath(QStringLiteral("settings")).toStdString();
    {
        plat::SettingsStore store(file);
        QDialog dialog;
        dialog.setGeometry(140, 120, 333, 222);
        dialog.show();
        uikit::SaveDialogPlacement(dialog, &store, kKey);
        ASSERT_TRUE(store.ValueExists(kKey, "WindowPlacement"));
    }
    plat::SettingsStore reopened(file);
    QDialog again;
    again.setGeometry(10, 10, 100, 80);
    EXPECT_TRUE(uikit::RestoreDialogPlacement(again, &reopened, kKey));
    again.show();
    EXPECT_EQ(again.size(), QSize(333, 222));
    EXPECT_EQ(again.geometry().topLeft(), QPoint(140, 120));

    QDialog other;
    other.setGeometry(10, 10, 100, 80);
    EXPECT_FALSE(uikit::RestoreDialogPlacement(other, &reopened, "Software\\Halvarex\\Quorbit5\\OtherDialog"));
    EXPECT_EQ(other.size(), QSize(100, 80));
}

TEST(DialogPlacement, NoStoreOrADamagedValueKeepsTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    plat::SettingsStore store(dir.filePath(QStringLiteral("settings")).toStdString());
    QDialog dialog;
    dialog.setGeometry(20, 30, 150, 90);
    uikit::SaveDialogPlacement(dialog, nullptr, kKey);
    EXPECT_FALSE(uikit::RestoreDialogPlacement(dialog, nullptr, kKey));
    const char junk[] = "not a placement";
    ASSERT_TRUE(store.SetBinary(kKey, "WindowPlacement", junk, sizeof junk));
    EXPECT_FALSE(uikit::RestoreDialogPlacement(dialog, &store, kKey));
    EXPECT_EQ(dialog.size(), QSize(150, 90));
}

} // namespace
