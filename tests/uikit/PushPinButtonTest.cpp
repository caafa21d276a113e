// The push-pin button starts pinned, flips on each click released over it and
// not on a press dragged off it, and says so through its signal.

#include "uikit/PushPinButton.h"
#include "support/WidgetImage.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

TEST(PushPinButton, StartsPinnedAndFlipsOnEachClick)
{
    uikit::PushPinButton pin;
    pin.resize(pin.sizeHint());
    pin.show();
    EXPECT_TRUE(pin.IsPinned());
    QSignalSpy changed(&pin, &uikit::PushPinButton::PinChanged);
    QTest::mouseClick(&pin, Qt::LeftButton);
    EXPECT_FALSE(pin.IsPinned());
    QTest::mouseClick(&pin, Qt::LeftButton);
    EXPECT_TRUE(pin.IsPinned());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_TRUE(changed.at(1).at(0).toBool());
}

TEST(PushPinButton, PressReleasedOutsideChangesNothing)
{
    uikit::PushPinButton pin;
    pin.resize(22, 22);
    pin.show();
    QTest::mousePress(&pin, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&pin, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_TRUE(pin.IsPinned());
}

TEST(PushPinButton, BothPictureSetsDrawDifferentlyPinnedAndUnpinned)
{
    uikit::PushPinButton pin;
    pin.resize(22, 22);
    for (bool edge : {false, true}) {
        pin.SetEdgeStyle(edge);
        pin.SetPinned(true);
        const QImage pinned = qbtest::WidgetImage(pin);
        pin.SetPinned(false);
        const QImage loose = qbtest::WidgetImage(pin);
        EXPECT_NE(pinned, loose) << "edge " << edge;
    }
}

} // namespace
