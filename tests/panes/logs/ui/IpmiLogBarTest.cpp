// The IPMI log bar: logging requests, decoding of data replies, triggers,
// connection events, the decoder library, threading and the menu.
#include "LogBarFixture.h"

#include "grid/ui/CHistoryCtrl.h"
#include "panes/logs/IpmiDecoderLibrary.h"
#include "panes/logs/ui/CGaEdit.h"
#include "grid/ui/CHexEdit.h"
#include "panes/logs/ui/CRwEdit.h"
#include "panes/logs/ui/CIpmiLog.h"
#include "panes/logs/ui/CIpmiTriggerSettingsDlg.h"
#include "panes/logs/ui/CLogBarLines.h"
#include "uikit/ModalDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <regex>
#include <thread>

namespace {

using logtest::LogBarFixture;
using logtest::Request;
namespace fs = std::filesystem;

// Control words have a nonzero high byte, while the data words fed below, such as 0x00A0 or
// 0x0012, carry one byte in the low half.
constexpr std::uint16_t kStart = 0x0200, kStop = 0x0600, kReset = 0x1200;

// Builds a reply as four zero bytes, a 32-bit count of payload bytes and then the words, both low
// byte first. Reply({0x1200}) gives 00 00 00 00 02 00 00 00 00 12. A caller that passes n gets
// that count in the header whether or not it fits the words.
std::vector<std::uint8_t> Reply(const std::vector<std::uint16_t>& words, std::uint32_t n = 0xFFFFFFFEu)
{
    // 0xFFFFFFFE stands for "work it out from the words", so that value cannot itself be sent as a
    // count; 0xFFFFFFFF can, and one test does so.
    if (n == 0xFFFFFFFEu) n = static_cast<std::uint32_t>(words.size() * 2);
    std::vector<std::uint8_t> out = {0, 0, 0, 0, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                     static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    for (std::uint16_t w : words) {
        out.push_back(static_cast<std::uint8_t>(w));
        out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return out;
}

// The lines without their time stamps ("[HH:MM:SS] ").
std::vector<std::string> Texts(const CIpmiLog& bar)
{
    std::vector<std::string> out;
    // The stamp is 11 characters: two brackets, eight for the time and a space. A text of 11
    // characters or fewer is kept whole, because substr(11) would leave nothing of it to compare.
    for (const grid::HistoryEntry& e : bar.List()->Lines().Lines(0, bar.List()->GetCount()))
        out.push_back(e.text.size() > 11 ? e.text.substr(11) : e.text);
    return out;
}

class IpmiLogBarTest : public LogBarFixture {
protected:
    // The tests put their settings into store_ before calling this, because a setting written
    // later may go unseen: the line limit, for one, is read when the bar is made.
    std::unique_ptr<CIpmiLog> MakeBar(const std::string& decoder = {})
    {
        logs::LogBarServices s = Services("IpmiLog");
        s.decoderPath = decoder;
        return std::make_unique<CIpmiLog>(std::move(s));
    }
    static std::string Stub(const char* variant)
    {
        // The file name is the same for each variant and the folder tells them apart, so the bar
        // is handed a path that ends as the real library's does.
        return std::string(QB_IPMI_STUB_DIR) + "/" + variant + "/" + logs::kIpmiDecoderFileName;
    }
    void Feed(CIpmiLog& bar, const std::vector<std::uint16_t>& words)
    {
        // Goes straight into the bar's data entry point without running the event loop, so several
        // Feed calls in a row can fill the queue before a word is decoded.
        const std::vector<std::uint8_t> r = Reply(words);
        bar.OnIpmiData(r.data(), r.size());
    }
    // Drains the queue and the posted lines.
    void Drain(CIpmiLog& bar)
    {
        // A bar that has stopped logging ends the wait too, so a test whose trigger halts the bar
        // does not rely on the queue running empty. A time-out fails the test, but ASSERT_TRUE
        // leaves just this function and the caller goes on.
        ASSERT_TRUE(WaitFor([&] { return bar.QueuedWords() == 0 || !bar.IsLogging(); }));
        Turn();
    }
    void TearDown() override
    {
        // The responder is global, so a lambda left here would answer dialogs opened by later
        // tests.
        uikit::SetModalResponder({});
        LogBarFixture::TearDown();
    }
};

TEST_F(IpmiLogBarTest, StartDecodeStop)
{
    auto bar = MakeBar();
    // ContextMenu() is called before the item states are checked, here and again after the start,
    // so that they are those of the menu as it would now open.
    bar->ContextMenu();
    ASSERT_TRUE(bar->StartAction()->isEnabled());
    EXPECT_FALSE(bar->StopAction()->isEnabled());
    bar->StartAction()->trigger();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].command, 314);
    // The start and stop requests differ by their value, 1 and 0. Value() reads a payload of
    // exactly four bytes, so this checks the length as well.
    EXPECT_EQ(Sent()[0].Value(), 1u);
    EXPECT_TRUE(bar->IsLogging());
    // Before a START, ENABLE# event or reset: dropped.
    Feed(*bar, {0x0012, kStop});
    // The first byte after START becomes the slave address and the next one the byte list, closed
    // by STOP, so four words make one line. The last word is an event and makes a line by itself.
    Feed(*bar, {kStart, 0x00A0, 0x0012, kStop, 0x0E46});
    Drain(*bar);
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started",
                                                      "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |",
                                                      "   Event |GA:    GPU|PS0#:1|PS1#:0|"}));
    // Colours hold blue in the high byte and red in the low one, so 0xA80000 is blue 168 with no
    // green or red.
    EXPECT_EQ(bar->LineColor(0), 0xA80000u);   // dark blue
    EXPECT_EQ(bar->LineColor(1), 0x000000u);
    bar->ContextMenu();
    EXPECT_FALSE(bar->StartAction()->isEnabled());
    EXPECT_FALSE(bar->TriggerAction()->isEnabled());
    bar->StopAction()->trigger();
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1].Value(), 0u);
    EXPECT_FALSE(bar->IsLogging());
    Turn();
    EXPECT_EQ(Texts(*bar).back(), "Logging Stopped");
    // Replies after the stop are not taken.
    Feed(*bar, {kReset});
    Turn();
    EXPECT_EQ(Texts(*bar).back(), "Logging Stopped");
}

TEST_F(IpmiLogBarTest, StopRefusedWithoutConnectionKeepsLogging)
{
    auto bar = MakeBar();
    bar->OnStartLogging();
    // The fixture's send refuses unless the state is 1, so the stop request fails. The bar must
    // then stay in the logging state, since the device was never told to stop, and must not write
    // a stop line.
    connection_ = 0;
    bar->OnStopLogging();
    EXPECT_TRUE(bar->IsLogging());
    Turn();
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started"}));
}

TEST_F(IpmiLogBarTest, BadRepliesReadOnlyInsideThePayload)
{
    auto bar = MakeBar();
    bar->OnStartLogging();
    // N odd: one word (a reset); N beyond the payload: the two words there.
    std::vector<std::uint8_t> r = Reply({kReset, 0x0042}, 3);
    bar->OnIpmiData(r.data(), r.size());
    r = Reply({0x1200, 0x1200}, 0xFFFFFFFFu);
    bar->OnIpmiData(r.data(), r.size());
    // Six bytes end inside the eight-byte header, before the count is complete, so nothing may be
    // taken from this reply, nor from the null one after it.
    const std::uint8_t shortReply[6] = {0, 0, 0, 0, 2, 0};
    bar->OnIpmiData(shortReply, sizeof shortReply);
    bar->OnIpmiData(nullptr, 0);
    Drain(*bar);
    // The three resets are one from the odd count (3 bytes hold one whole word), two from the
    // oversized count and none from the last two replies.
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started", "   Reset", "   Reset", "   Reset"}));
}

TEST_F(IpmiLogBarTest, DataTriggerHaltsOnceWithTheTriggerLine)
{
    store_->SetDword("IpmiLog", "TriggerOnData", 1);
    store_->SetDword("IpmiLog", "HaltOnTrigger", 1);
    store_->SetDword("IpmiLog", "ShowData", 0);
    auto bar = MakeBar();
    bar->OnStartLogging();
    // The first transaction already matches. The second one and the reset follow in the same
    // reply, so they show whether decoding really ends at the halt.
    Feed(*bar, {kStart, 0x00A0, 0x0012, kStop, kStart, 0x00A0, 0x0013, kStop, kReset});
    Drain(*bar);
    EXPECT_FALSE(bar->IsLogging());
    const std::vector<Request> sent = Sent();
    // The first request is the start; the second is the stop that the bar sends by itself when the
    // trigger hits.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].Value(), 0u);
    // ShowData off: the trigger line still shows; nothing after the halt.
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started",
                                                      "T  Data  |START |Slave Addr:          A0|Ack | 12 |STOP |",
                                                      "Logging Stopped (Trigger Found)"}));
    EXPECT_EQ(bar->LineColor(1), 0x00C8FFu);   // orange RGB 255,200,0
}

TEST_F(IpmiLogBarTest, LaterMatchesAreUnmarkedUntilTheNextStart)
{
    store_->SetDword("IpmiLog", "TriggerOnReset", 1);
    auto bar = MakeBar();
    bar->OnStartLogging();
    // Both words match the trigger, but just the first gets the T mark and the orange colour; the
    // second is printed as an ordinary black line.
    Feed(*bar, {kReset, kReset});
    Drain(*bar);
    EXPECT_TRUE(bar->IsLogging());   // no halt
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started", "T  Reset", "   Reset"}));
    EXPECT_EQ(bar->LineColor(1), 0x00C8FFu);
    EXPECT_EQ(bar->LineColor(2), 0x000000u);
    // Started again without a stop in between: the list is emptied and the trigger armed anew, so
    // the next reset is marked once more.
    bar->OnStartLogging();
    Feed(*bar, {kReset});
    Drain(*bar);
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started", "T  Reset"}));
}

TEST_F(IpmiLogBarTest, RefusedStopIsAskedAgainOncePerBatch)
{
    store_->SetDword("IpmiLog", "TriggerOnReset", 1);
    store_->SetDword("IpmiLog", "HaltOnTrigger", 1);
    auto bar = MakeBar();
    bar->OnStartLogging();
    // Set after the start, which needs an accepted request. Clearing attempts_ then takes the
    // start out of the count.
    refuse_ = true;
    attempts_ = 0;
    // Each word is a match and the reply spans three full batches, so a stop asked for at each
    // match would be counted 3 * kBatchWords times.
    std::vector<std::uint16_t> words(3 * CIpmiLog::kBatchWords, kReset);
    Feed(*bar, words);
    Drain(*bar);
    EXPECT_TRUE(bar->IsLogging());
    EXPECT_EQ(attempts_.load(), 3);   // one per batch, not one per word
    refuse_ = false;
    // The refused halt is still pending, so the next batch with a match asks again, and this time
    // the stop goes through.
    Feed(*bar, {kReset});
    Drain(*bar);
    EXPECT_FALSE(bar->IsLogging());
    EXPECT_EQ(Texts(*bar).back(), "Logging Stopped (Trigger Found)");
}

TEST_F(IpmiLogBarTest, ConnectionLostRestoredAndDisconnected)
{
    auto bar = MakeBar();
    bar->OnStartLogging();
    Feed(*bar, {kReset});
    Drain(*bar);
    // The fixture's state is changed before the bar is told, so that a request sent from inside
    // OnConnectionChanged meets the new state. Here 1 is connected, 2 lost and 0 disconnected.
    connection_ = 2;
    bar->OnConnectionChanged(2);
    Turn();
    EXPECT_TRUE(bar->IsLogging());
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started", "   Reset", "Logging Paused (Connection Lost)"}));
    connection_ = 1;
    bar->OnConnectionChanged(1);
    Turn();
    // The restored connection makes the bar send the start value again without the user's help,
    // and the list begins afresh with the restart line.
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1].Value(), 1u);
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Restarted"}));
    // After a restart the words before a START are dropped again.
    Feed(*bar, {0x0012});
    Drain(*bar);
    EXPECT_EQ(Texts(*bar).size(), 1u);
    connection_ = 0;
    bar->OnConnectionChanged(0);
    Turn();
    EXPECT_FALSE(bar->IsLogging());
    EXPECT_EQ(Sent().size(), 2u);   // no stop request
    EXPECT_EQ(Texts(*bar).back(), "Logging Stopped (Disconnected)");
    // Not logging: connection events change nothing.
    bar->OnConnectionChanged(2);
    Turn();
    EXPECT_EQ(Texts(*bar).back(), "Logging Stopped (Disconnected)");
}

TEST_F(IpmiLogBarTest, DecoderLibraryGivesTextAndColour)
{
    auto bar = MakeBar(Stub("good"));
    ASSERT_TRUE(bar->DecoderLoaded());
    bar->ContextMenu();
    EXPECT_TRUE(bar->AdvancedAction()->isEnabled());
    EXPECT_TRUE(bar->AdvancedAction()->isChecked());
    bar->OnStartLogging();
    // The lowest bit of an I2C address byte gives the direction: 0xA0 is a write with one data
    // byte, 0xA1 a read with two. The library's text takes the place of the byte list, inside the
    // same frame.
    Feed(*bar, {kStart, 0x00A0, 0x0012, kStop, kStart, 0x00A1, 0x0034, 0x0035, kStop});
    Drain(*bar);
    EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started",
                                                      "   Data  |START |Slave Addr:          A0|Ack | Write 1 bytes|STOP |",
                                                      "   Data  |START |Slave Addr:          A1|Ack | Read 2 bytes|STOP |"}));
    EXPECT_EQ(bar->LineColor(1), 0x009600u);   // green
    EXPECT_EQ(bar->LineColor(2), 0xFF0000u);   // blue
    // Switched off through the menu: byte lists again.
    bar->AdvancedAction()->trigger();
    Feed(*bar, {kStart, 0x00A0, 0x0012, kStop});
    Drain(*bar);
    EXPECT_EQ(Texts(*bar).back(), "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |");
}

TEST_F(IpmiLogBarTest, LongDecoderTextIsCut)
{
    auto bar = MakeBar(Stub("long"));
    ASSERT_TRUE(bar->DecoderLoaded());
    bar->OnStartLogging();
    Feed(*bar, {kStart, 0x00A0, 0x0012, kStop});
    Drain(*bar);
    // The library's part is held to 1023 characters, while the address before it and the STOP
    // after it stay complete.
    const std::string expected = "   Data  |START |Slave Addr:          A0|Ack | " + std::string(1023, 'L') + "|STOP |";
    EXPECT_EQ(Texts(*bar).back(), expected);
}

TEST_F(IpmiLogBarTest, LibraryWithoutTheEntryLeavesAdvancedDecodeOff)
{
    // Whatever keeps the library from being used, the bar must still be made, show the menu item
    // disabled and unchecked, and fall back to plain byte lists.
    for (const std::string& path : {Stub("noentry"), Stub("absent"), std::string("libIpmiDecoder.so")}) {
        auto bar = MakeBar(path);
        EXPECT_FALSE(bar->DecoderLoaded()) << path;
        bar->ContextMenu();
        EXPECT_FALSE(bar->AdvancedAction()->isEnabled()) << path;
        EXPECT_FALSE(bar->AdvancedAction()->isChecked()) << path;
        bar->OnStartLogging();
        Feed(*bar, {kStart, 0x00A0, 0x0012, kStop});
        Drain(*bar);
        EXPECT_EQ(Texts(*bar).back(), "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |") << path;
    }
}

TEST_F(IpmiLogBarTest, MillionWordsFromAWorkerDrainInSlices)
{
    auto bar = MakeBar();
    // Written after the bar was made on purpose: the count checked at the end shows that the
    // running bar keeps its earlier limit.
    store_->SetDword("IpmiLog", "LogEntries", 32000);
    bar->OnStartLogging();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    constexpr int kReplies = 500, kWordsPerReply = 2000;   // 10^6 words
    // OnIpmiData is called from a second thread while the bar lives on this one. One reply holds
    // 500 transactions of four words, and the total of 10^6 words stays below the queue's 16 Mi,
    // so none is dropped.
    std::thread worker([&] {
        std::vector<std::uint16_t> words;
        for (int i = 0; i < kWordsPerReply / 4; ++i) words.insert(words.end(), {kStart, 0x00A0, 0x0012, kStop});
        const std::vector<std::uint8_t> r = Reply(words);
        for (int i = 0; i < kReplies; ++i) bar->OnIpmiData(r.data(), r.size());
    });
    worker.join();
    // Read after join(), during which this thread is blocked and the timer cannot fire, so the
    // difference counts just the ticks that came while draining.
    const int before = ticks;
    ASSERT_TRUE(WaitFor([&] { return bar->QueuedWords() == 0; }, 600000));
    Turn();
    // The event loop ran between the slices: the timer kept firing while it drained.
    EXPECT_GT(ticks - before, 1);
    // The words make 250,000 data lines, of which the list keeps the newest 500. That this equals
    // kReplies is chance.
    EXPECT_EQ(bar->List()->GetCount(), 500);   // the limit read at creation
    EXPECT_EQ(Texts(*bar).back(), "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |");
}

TEST_F(IpmiLogBarTest, TriggerDialogCancelReArmsAndOkStores)
{
    store_->SetDword("IpmiLog", "TriggerOnReset", 1);
    auto bar = MakeBar();
    bar->OnStartLogging();
    Feed(*bar, {kReset});
    Drain(*bar);
    ASSERT_TRUE(bar->Decoder().Triggered());
    // The trigger item is disabled while logging, so the bar has to stop before the dialog can be
    // opened.
    bar->OnStopLogging();
    bar->ContextMenu();
    ASSERT_TRUE(bar->TriggerAction()->isEnabled());
    // The responder plays the user: it receives the dialog in place of a modal loop, and its
    // return value becomes the dialog's result.
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& dialog = dynamic_cast<CIpmiTriggerSettingsDlg&>(d);
        EXPECT_TRUE(dialog.ResetBox()->isChecked());
        EXPECT_EQ(dialog.GaEdit()->Pattern(), "XXX");
        EXPECT_FALSE(dialog.DirectionEdit()->isEnabled());   // no right alignment
        return QDialog::Rejected;
    });
    bar->TriggerAction()->trigger();
    // Cancel leaves the stored settings alone but still arms the trigger again, so that the next
    // match is marked.
    EXPECT_FALSE(bar->Decoder().Triggered());
    EXPECT_TRUE(bar->Decoder().Armed());
    EXPECT_EQ(store_->GetDword("IpmiLog", "TriggerOnReset", 0), 1u);

    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto& dialog = dynamic_cast<CIpmiTriggerSettingsDlg&>(d);
        // Clicks toggle: the reset box was on from the store and goes off, the data box goes on.
        QTest::mouseClick(dialog.ResetBox(), Qt::LeftButton);
        QTest::mouseClick(dialog.DataBox(), Qt::LeftButton);
        dialog.AddressEdit()->setFocus();
        QTest::keyClicks(dialog.AddressEdit(), "a1");
        return QDialog::Accepted;
    });
    bar->TriggerAction()->trigger();
    // The fallback 9 differs from the expected values, so a key that was not written fails the
    // check.
    EXPECT_EQ(store_->GetDword("IpmiLog", "TriggerOnReset", 9), 0u);
    EXPECT_EQ(store_->GetDword("IpmiLog", "TriggerOnData", 9), 1u);
    EXPECT_EQ(store_->GetDword("IpmiLog", "DataTriggerType", 9), 1u);
    // Both hex digits were typed, so all eight bits take part in the comparison: mask 0xFF, value
    // 0xA1.
    EXPECT_EQ(store_->GetDword("IpmiLog", "DataTriggerHeadMask", 9), 0xFFu);
    EXPECT_EQ(store_->GetDword("IpmiLog", "DataTriggerHeadValue", 9), 0xA1u);
    EXPECT_EQ(store_->GetDword("IpmiLog", "Event2TriggerValue", 9), 0x3Fu);
}

TEST_F(IpmiLogBarTest, MenuFollowsTheBoardAndSwitchesAreKept)
{
    board_ = {0, -1, 0};   // a PCI board: no IPMI
    {
        auto bar = MakeBar();
        bar->ContextMenu();
        EXPECT_FALSE(bar->StartAction()->isEnabled());
        EXPECT_FALSE(bar->TriggerAction()->isEnabled());
        EXPECT_FALSE(bar->ShowDataAction()->isEnabled());
        EXPECT_TRUE(bar->ClearAction()->isEnabled());
        EXPECT_TRUE(bar->OptionsAction()->isEnabled());
    }
    board_ = {4, 4, 0};
    {
        auto bar = MakeBar();
        bar->ContextMenu();
        EXPECT_TRUE(bar->StartAction()->isEnabled());
        EXPECT_TRUE(bar->ShowDataAction()->isChecked());
        // Each trigger() flips a switch from its default: events and move-to-top were on and go
        // off, right alignment was off and goes on.
        bar->ShowEventAction()->trigger();
        bar->RightAlignAction()->trigger();
        bar->MoveToTopAction()->trigger();
        EXPECT_EQ(store_->GetDword("IpmiLog", "MoveToTop", 9), 0u);
        bar->OnStartLogging();
        // The right-aligned address is 0xA0 >> 1 = 0x50, and the bit shifted out, 0, is shown as
        // W.
        Feed(*bar, {0x0E46, kStart, 0x00A0, 0x0012, kStop});
        Drain(*bar);
        // The event is not shown; the address is right aligned.
        EXPECT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started",
                                                          "   Data  |START |Slave Addr:        50|W|Ack | 12 |STOP |"}));
    }
    EXPECT_EQ(store_->GetDword("IpmiLog", "ShowEvent", 9), 0u);
    EXPECT_EQ(store_->GetDword("IpmiLog", "RightAlign7bitAddr", 9), 1u);
    // ShowData was not switched, yet it is found in the store as 1; the fallback 9 would mean that
    // it had not been written.
    EXPECT_EQ(store_->GetDword("IpmiLog", "ShowData", 9), 1u);
    auto again = MakeBar();
    again->ContextMenu();
    EXPECT_FALSE(again->ShowEventAction()->isChecked());
    EXPECT_TRUE(again->RightAlignAction()->isChecked());
}

TEST_F(IpmiLogBarTest, IpmiFileNextToTheStatusLog)
{
    store_->SetDword("IpmiLog", "LogToFile", 1);
    store_->SetString("IpmiLog", "TimeFormat", "");
    auto bar = MakeBar();
    bar->OnStartLogging();
    Feed(*bar, {kReset});
    Drain(*bar);
    Turn();
    // An entry starts with the line break instead of ending with it, so the file opens with an
    // empty line and has no break at its end.
    EXPECT_EQ(ReadAll(dir_ / "log" / "ipmi_status.log"), "\r\n Logging Started\r\n    Reset");
}

// More words than the queue holds (16 Mi): the rest are dropped and counted,
// and the next decoding slice gives the count in one red kind-0 line.
TEST_F(IpmiLogBarTest, WordsBeyondTheFullQueueAreDroppedAndCountedInOneLine)
{
    auto bar = MakeBar();
    bar->StartAction()->trigger();
    Turn();
    ASSERT_EQ(Texts(*bar), (std::vector<std::string>{"Logging Started"}));
    // Data words before any START: each decodes to nothing.
    constexpr std::size_t kCap = 16u * 1024u * 1024u;
    // Nothing is decoded between the two feeds, as the event loop does not run. The first fills
    // the queue and loses 1000 words, the second loses its 3, which makes the 1003 reported.
    Feed(*bar, std::vector<std::uint16_t>(kCap + 1000, 0x0012));
    Feed(*bar, {0x0012, 0x0012, 0x0012});
    EXPECT_EQ(bar->QueuedWords(), kCap);
    ASSERT_TRUE(WaitFor([&] { return Texts(*bar).size() >= 2; }));
    // Brings the item states up to date first, since trigger() on a disabled QAction does nothing.
    bar->ContextMenu();
    bar->StopAction()->trigger();   // the rest need not be decoded
    Turn();
    const std::vector<std::string> texts = Texts(*bar);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[1], "   1003 words dropped (the queue was full)");
    EXPECT_EQ(bar->LineColor(1), 0x0000FFu);   // red
    // Exactly one line, so the losses of both feeds are added up and not reported again by later
    // slices.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("dropped") != std::string::npos; }),
              1);
    EXPECT_EQ(texts.back(), "Logging Stopped");
}

} // namespace
