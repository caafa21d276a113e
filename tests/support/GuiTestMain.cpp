// Entry point of the widget tests: one QApplication for the whole run,
// on the offscreen platform unless the caller chose another.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A run may hold many tests. Qt keeps the modifier keys of the last key
// event as held (QApplication::keyboardModifiers()), so a test that ends on
// Shift+Left would leave Shift down for the next: each test ends with none.
class ReleaseModifiersAfterEachTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (QApplication::keyboardModifiers() == Qt::NoModifier)
            return;
        QWidget receiver;
        QTest::keyRelease(&receiver, Qt::Key_Shift, Qt::NoModifier);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseModifiersAfterEachTest);
    return RUN_ALL_TESTS();
}
