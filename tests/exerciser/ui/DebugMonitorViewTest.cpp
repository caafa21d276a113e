// The debug monitor's window on the offscreen platform: one monitor at a
// time through consumer slot 9, the console font, keys typed into the edit
// (Enter, q, h, Up, Home, Left, Backspace, Delete, typing before the input
// start), the protected output, the trim at 16383 characters and the
// disabled edit commands.
#include "../DebugMonitorSupport.h"

#include "exerciser/ui/CExerciserDebugDoc.h"
#include "exerciser/ui/CExerciserDebugView.h"
#include "grid/ErrorBeep.h"
#include "resources/ResourceIds.h"
#include "uikit/CmdUI.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

using dbgtest::FakeDevice;

int g_beeps = 0;
void CountBeep(int) { ++g_beeps; }

class DebugMonitorView : public ::testing::Test {
protected:
    void SetUp() override {
        device.record.busType = 0;
        appbase::SetFrameServices(&device);
        grid::SetErrorBeepHook(&CountBeep);
        g_beeps = 0;
        doc = std::make_unique<CExerciserDebugDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        view = new CExerciserDebugView(doc.get());
        view->resize(700, 400);
        view->show();
        view->OnInitialUpdate();
        Pump();
    }
    void TearDown() override {
        delete view;
        doc.reset();
        grid::SetErrorBeepHook(nullptr);
        appbase::SetFrameServices(nullptr);
    }
    void Pump() {
        for (int i = 0; i < 100000 && !device.inbound.empty(); ++i) {
            std::unique_ptr<CMessage> m = std::move(device.inbound.front());
            device.inbound.pop_front();
            ASSERT_TRUE(doc->OnDeviceMessage(m.release()));
        }
    }
    QPlainTextEdit* Edit() const { return view->Edit(); }
    std::string Text() const { return Edit()->toPlainText().toStdString(); }
    std::string Input() const { return view->Input().toStdString(); }
    void Type(const QString& text) {
        QTest::keyClicks(Edit(), text);
        Pump();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Edit(), key, mods);
        Pump();
    }
    void Caret(int position) {
        QTextCursor c = Edit()->textCursor();
        c.setPosition(position);
        Edit()->setTextCursor(c);
    }
    bool Enabled(res::Id id) {
        uikit::CmdUI ui(id);
        if (!view->OnUpdateCmdUI(ui) && !doc->OnUpdateCmdUI(ui)) return true;
        return ui.enabled;
    }

    FakeDevice device;
    std::unique_ptr<CExerciserDebugDoc> doc;
    CExerciserDebugView* view = nullptr;
};

TEST_F(DebugMonitorView, HoldsSlotNineAndRefusesASecondMonitor)
{
    EXPECT_EQ(device.GetDataConsumer(9), doc.get());
    CExerciserDebugDoc second;
    EXPECT_FALSE(second.HoldsSlot());
    EXPECT_FALSE(second.OnNewDocument());
    EXPECT_EQ(device.GetDataConsumer(9), doc.get());
    // Other replies are left to others; 13 and 41 are taken.
    auto* other = new CMessage(HOST_CMD_BOARD_INFO, 0, 0);
    EXPECT_FALSE(doc->OnDeviceMessage(other));
    delete other;
    // Closed, the slot is free for the next monitor.
    delete view;
    view = nullptr;
    doc.reset();
    EXPECT_EQ(device.GetDataConsumer(9), nullptr);
    CExerciserDebugDoc third;
    EXPECT_TRUE(third.OnNewDocument());
}

TEST_F(DebugMonitorView, ConsoleFontAndStart)
{
    EXPECT_EQ(Edit()->font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(Edit()->font().pixelSize(), 13);
    EXPECT_EQ(Edit()->contextMenuPolicy(), Qt::NoContextMenu);
    const std::string text = Text();
    EXPECT_EQ(text.rfind("\n--- Debug Monitor Commands ---", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 14), "\nPCI (Debug): ");
    EXPECT_EQ(view->InputStart(), view->CharacterCount());
    // Save, Save As, Cut, Clear and Paste are off; Copy follows the selection.
    for (res::Id id : {res::ID_FILE_SAVE, res::ID_FILE_SAVE_AS, res::ID_EDIT_CUT, res::ID_EDIT_CLEAR, res::ID_EDIT_PASTE})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(res::ID_EDIT_COPY));
    Edit()->selectAll();
    EXPECT_TRUE(Enabled(res::ID_EDIT_COPY));
}

TEST_F(DebugMonitorView, TypedCommandsRunAndQuit)
{
    for (std::uint32_t i = 0; i < 16; ++i) device.memory[0x100 + i] = static_cast<std::uint8_t>('A' + i);
    Type("d 100 10");
    Key(Qt::Key_Return);
    std::string text = Text();
    EXPECT_NE(text.find("PCI (Debug): d 100 10\n00000100: 44434241 48474645 4C4B4A49 504F4E4D ABCDEFGHIJKLMNOP\n"),
              std::string::npos)
        << text;
    // While the command waits, h beeps; q ends it and the prompt follows.
    Type("h");
    EXPECT_EQ(g_beeps, 1);
    Type("q");
    EXPECT_FALSE(view->Monitor().IsCommandRunning());
    text = Text();
    EXPECT_EQ(text.substr(text.size() - 14), "\nPCI (Debug): ");
    // At the prompt q is typed, and h is typed and shows the help at once.
    Type("q");
    EXPECT_EQ(Input(), "q");
    Type("h");
    text = Text();
    EXPECT_NE(text.find("PCI (Debug): qh\n--- Debug Monitor Commands"), std::string::npos) << text;
    EXPECT_EQ(Input(), "");
}

TEST_F(DebugMonitorView, OutputBeforeTheInputStartIsProtected)
{
    const std::string before = Text();
    const int start = view->InputStart();
    Type("d 1");
    // Left and Backspace stop at the input start; Delete does nothing before it.
    Key(Qt::Key_Home);
    EXPECT_EQ(Edit()->textCursor().position(), start);
    Key(Qt::Key_Left);
    EXPECT_EQ(Edit()->textCursor().position(), start);
    Key(Qt::Key_Backspace);
    Caret(5);
    Key(Qt::Key_Delete);
    Key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(Text(), before + "d 1");
    // A selection reaching into the output is not deleted either.
    Edit()->selectAll();
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), before + "d 1");
    // Paste does nothing.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    Caret(view->CharacterCount());
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Input(), "d 1");
    // Typing with the caret in the output removes the input and types at its start.
    Caret(3);
    Type("x");
    EXPECT_EQ(Input(), "x");
    EXPECT_EQ(Text(), before + "x");
    Caret(3);
    Key(Qt::Key_Right);
    EXPECT_EQ(Input(), "");
    EXPECT_EQ(Edit()->textCursor().position(), start);
}

TEST_F(DebugMonitorView, HistoryUpAndDown)
{
    Type("abc");
    Key(Qt::Key_Up);   // empty history: the input is cleared
    EXPECT_EQ(Input(), "");
    for (const char* line : {"d 10", "d 20"}) {
        Type(line);
        Key(Qt::Key_Return);
        Type("q");
    }
    Key(Qt::Key_Up);
    EXPECT_EQ(Input(), "d 20");
    Key(Qt::Key_Up);
    EXPECT_EQ(Input(), "d 10");
    Key(Qt::Key_Down);
    EXPECT_EQ(Input(), "d 20");
    Key(Qt::Key_Return);   // the history line runs
    EXPECT_EQ(device.Accesses().back().Word(3), 0x20u);
}

TEST_F(DebugMonitorView, OutputIsTrimmedAtTheLimit)
{
    // Fill the view to exactly 16383 characters: nothing goes yet.
    const int have = view->CharacterCount();
    const std::string fill(static_cast<std::size_t>(16383 - have), 'x');
    view->AppendOutput(fill);
    ASSERT_EQ(view->CharacterCount(), 16383);
    const QString full = Edit()->toPlainText();
    // Ten more: the first 4097 characters go.
    view->AppendOutput("0123456789");
    EXPECT_EQ(view->CharacterCount(), 16393 - 4097);
    EXPECT_EQ(Edit()->toPlainText(), full.mid(4097) + QStringLiteral("0123456789"));
    // However much is printed, the view stays within its limit.
    for (int i = 0; i < 2000; ++i) view->AppendOutput("00000000: 00000000 00000000 00000000 00000000 ................\r\n");
    EXPECT_LE(view->CharacterCount(), 16383);
    view->AppendOutput(std::string(50000, 'y'));
    EXPECT_LE(view->CharacterCount(), 16383);
}

} // namespace
