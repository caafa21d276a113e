// The serial trace document without widgets: its title, the trace
// information texts, the processing progress, the rules of closing while a
// save runs and the names of Save As.

#include "platform/Text.h"
#include "trace/TraceMessages.h"
#include "trace/serial/CSerialTraceCloseRules.h"
#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/SerialSaveNames.h"
#include "trace/serial/SerialTraceInfoText.h"
#include "trace/serial/SerialTraceProgress.h"
#include "trace/serial/SerialTraceTitle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// ---- Title

TEST(SerialTraceTitle, NameBusWidthModeAndTrigger)
{
    struct Case {
        SerialTraceTitleParts parts;
        const char* title;
    };
    // Varies what decides the title's form and keeps the names and the trigger text fixed, so a
    // case can show that a given part is left out. The mode name is present even with one sampling
    // mode, where it must not appear.
    auto parts = [](bool current, const char* path, bool setup, std::uint32_t width, int modes) {
        SerialTraceTitleParts p;
        p.currentTrace = current;
        p.path = path;
        p.hasSetup = setup;
        p.busName = "PCI Express";
        p.linkWidth = width;
        p.samplingModeCount = modes;
        p.samplingModeName = "Compliance";
        p.triggerText = "50%";
        return p;
    };
    // Without a setup the title ends after the name. The mode is named when there is more than one
    // to choose from, as with 3 but not with 1. Widths 0 and 33 print as x? while 32 is still
    // accepted. The long path of the last case keeps its first folder and its last two parts, with
    // the middle replaced by dots.
    const Case cases[] = {
        {parts(true, "/tmp/a.str", false, 4, 1), "Current Trace"},
        {parts(true, "/tmp/a.str", true, 4, 1), "Current Trace - PCI Express x4, Triggered at 50%"},
        {parts(false, "/tmp/a.str", false, 4, 1), "/tmp/a.str"},
        {parts(false, "/tmp/a.str", true, 4, 1), "/tmp/a.str - PCI Express x4, Triggered at 50%"},
        {parts(false, "/tmp/a.str", true, 8, 3), "/tmp/a.str - PCI Express x8 Compliance Mode, Triggered at 50%"},
        {parts(false, "/tmp/a.str", true, 0, 1), "/tmp/a.str - PCI Express x?, Triggered at 50%"},
        {parts(false, "/tmp/a.str", true, 33, 1), "/tmp/a.str - PCI Express x?, Triggered at 50%"},
        {parts(false, "/tmp/a.str", true, 32, 1), "/tmp/a.str - PCI Express x32, Triggered at 50%"},
        {parts(false, "/home/user/traces/project/links/capture.str", false, 4, 1), "/home/.../links/capture.str"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildSerialTraceTitle(c.parts), c.title) << c.parts.path << " width " << c.parts.linkWidth;
}

// ---- Trace information

CSerialTraceFileHeader InfoHeader()
{
    // The shared starting point of the information tests, returned by value so that each test can
    // change its own copy. The trigger time shows the unit of the sampling period: 1000000 ticks
    // of 4000 are printed as 0.004 s, so the period counts picoseconds. Scrambling type 0 is
    // printed as 1.0.
    CSerialTraceFileHeader h;
    h.Init(nullptr);
    h.SetU32(serialfile::kOffBusType, 4);
    h.SetU32(serialfile::kOffLinkWidth, 4);
    h.SetU32(serialfile::kOffTriggered, 1);
    h.SetU32(serialfile::kOffTriggerPosition, 50);
    serialfile::StoreU64(h.Bytes() + serialfile::kOffTriggerTimeTicks, 1000000);
    h.SetU32(serialfile::kOffSamplingPeriod, 4000);
    h.SetU32(serialfile::kOffScramblingType, 0);
    h.SetTraceDataSize(1000);
    h.SetFirstSavedPacket(0);
    h.SetLastSavedPacket(99);
    return h;
}

// The test of the joined sections uses this text too, so a change to a line or to InfoHeader
// affects both.
const char* const kPlainFileInfo = "***** Trace File Info *****\n\n"
                                   "Quorbit version          : 5.40.000\n"
                                   "Bus Type                 : PCIe\n"
                                   "Link Width               : x4\n"
                                   "Sampling triggered       : TRUE\n"
                                   "Trigger Position         : 50\n"
                                   "Trigger Abs Time         : 0.004 000 000s\n"
                                   "Sampling Speed           : 2.50GBit/s\n"
                                   "Scrambling Type          : 1.0\n"
                                   "Trace Data Size          : 1000 Bytes\n"
                                   "First Saved Packet Index : 0\n"
                                   "Last Saved Packet Index  : 99\n";

TEST(SerialTraceInfoText, PlainFileInfoIsGolden)
{
    // The empty context leaves debug off, so none of the debug lines may slip into the text.
    EXPECT_EQ(BuildSerialTraceFileInfoText(InfoHeader(), {}), kPlainFileInfo);
}

TEST(SerialTraceInfoText, NoClockUntriggeredAndOldVersionLines)
{
    // The changes add up on one header: the period is still 0 when the trigger is cleared. A
    // period of 0 turns both the trigger time and the speed into "No Clock", but a trace that was
    // not triggered drops the trigger time line altogether. Version 0.1 drops the version line.
    CSerialTraceFileHeader h = InfoHeader();
    h.SetU32(serialfile::kOffSamplingPeriod, 0);
    std::string text = BuildSerialTraceFileInfoText(h, {});
    EXPECT_NE(text.find("Trigger Abs Time         : No Clock\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Sampling Speed           : No Clock\n"), std::string::npos) << text;
    h.SetU32(serialfile::kOffTriggered, 0);
    h.SetU32(serialfile::kOffScramblingType, 2);
    h.SetU32(serialfile::kOffMajorVersion, 0);
    h.SetU32(serialfile::kOffMinorVersion, 1);
    text = BuildSerialTraceFileInfoText(h, {});
    EXPECT_NE(text.find("Sampling triggered       : FALSE\n"), std::string::npos);
    EXPECT_EQ(text.find("Trigger Position"), std::string::npos);
    EXPECT_EQ(text.find("Trigger Abs Time"), std::string::npos);
    EXPECT_EQ(text.find("Quorbit version"), std::string::npos);
    EXPECT_NE(text.find("Scrambling Type          : None\n"), std::string::npos);
}

TEST(SerialTraceInfoText, DebugLinesAndCountersInPrintedOrder)
{
    CSerialTraceFileHeader h = InfoHeader();
    // Each counter holds 1000 plus its index, so the printed number tells which counter a line was
    // read from. That shows the printed order is not the stored one: the MISC group with 1050 to
    // 1053 comes before the filter group with 1046 to 1049.
    for (std::uint32_t i = 0; i < serialfile::kCounterCount; ++i)
        h.SetCounter(i, 1000 + i);
    h.SetFirstSavedPacketOffset(0x1FF);
    h.SetDecodeFlags(0x863);
    // The low byte is the view type and the next byte the layer type: 0x0201 reads as view 1,
    // printed as GRAPHICAL, with layer 2, printed as LINK.
    h.SetU32(serialfile::kOffViewType, 0x0201);   // packet display, link layer
    h.SetLaneTriggerPosition(7);
    SerialTraceInfoContext c;
    c.debug = true;
    c.samplingModeName = "Normal";
    const std::string text = BuildSerialTraceFileInfoText(h, c);
    // A selection of lines, mostly the first and last of each group. Lines between them may change
    // without failing this test, but a line that moves past one of its neighbours here does fail
    // it.
    const char* const inOrder[] = {
        "Link Width               : x4\n",
        "File Id                  : Veltramond 5.X V\n",
        "Main Version             : 4\n",
        "Sub Version              : 1\n",
        "Header Size              : 511 Bytes\n",
        "Block Table Size         : 0\n",
        "Sampling triggered       : TRUE\n",
        "Last Saved Packet Index  : 99\n",
        "First Saved Packet offset: 0x1FF\n",
        "Decode Flags             : 0x863\n",
        "Sampling Mode            : Normal\n",
        "View Type                : GRAPHICAL\n",
        "Layer Type               : LINK\n",
        "Lane Trigger Position    : 7\n",
        "\nCounters\nTLP Counters\nTLP                      : 1000\n",
        "CPLDLK                   : 1019\n",
        "\nDLLP Counters\nDLLP                     : 1020\n",
        "UPDATE_FC2_CPL           : 1037\n",
        "\nPLP Counters\nPLP                      : 1038\n",
        "COMPLIANCE_PATTERN       : 1045\n",
        "\nMISC Counters\nMISC                     : 1050\n",
        "Link Down                : 1053\n",
        "\nFilter Counters\nSplit                    : 1046\n",
        "Lane View Length         : 1049\n",
    };
    std::size_t at = 0;
    // Each search starts where the previous match ended, which is what checks the order. The
    // assertion has to stop the test on a miss, since adding a length to npos would give a
    // meaningless start for the next search.
    for (const char* line : inOrder) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        at = found + std::strlen(line);
    }
    // After the last match the position has to be the end of the text, so nothing may follow "Lane
    // View Length".
    EXPECT_EQ(at, text.size()) << "the filter counters end the text";
    // A data display has no layer line.
    h.SetU32(serialfile::kOffViewType, 0x0203);
    const std::string data = BuildSerialTraceFileInfoText(h, c);
    EXPECT_NE(data.find("View Type                : DATA\n"), std::string::npos);
    EXPECT_EQ(data.find("Layer Type"), std::string::npos);
}

TEST(SerialTraceInfoText, TriggerTimeGroupsDigitsFromTheRight)
{
    // The fraction has nine places in groups of three. Before the point just the last three digits
    // are split off, so 1234567 becomes "1234 567" and not "1 234 567". The sign stays directly at
    // the number.
    const std::pair<double, const char*> cases[] = {
        {1234.567890123, "1 234.567 890 123s"},
        {0.000123456, "0.000 123 456s"},
        {1234567.0, "1234 567.000 000 000s"},
        {-1.5, "-1.500 000 000s"},
        {0.0, "0.000 000 000s"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatSerialTriggerTime(seconds), text) << seconds;
}

// Writes a time as eight 16-bit words, low byte first, 16 bytes in all: 2026 is 0x07EA and is
// stored as EA 07. The word order is that of a Windows SYSTEMTIME, whose third and eighth words
// are the weekday and the milliseconds; both are left 0 here.
void PutStamp(CSerialTraceFileHeader& h, std::uint32_t offset, int year, int month, int day, int hour, int minute,
              int second)
{
    const int words[8] = {year, month, 0, day, hour, minute, second, 0};
    for (int i = 0; i < 8; ++i) {
        h.Bytes()[offset + 2 * i] = std::uint8_t(words[i] & 0xFF);
        h.Bytes()[offset + 2 * i + 1] = std::uint8_t(words[i] >> 8);
    }
}

TEST(SerialTraceInfoText, StampsJoinTheTwoPartsAndMarkAnUnsetFullTime)
{
    CSerialTraceFileHeader h = InfoHeader();
    PutStamp(h, serialfile::kOffRunTime, 2026, 3, 4, 5, 6, 7);
    PutStamp(h, serialfile::kOffTriggerTime, 2026, 3, 4, 5, 6, 8);
    // A date in the first days of 1970 counts as not set, and the line then says that sampling was
    // halted instead of showing a date.
    PutStamp(h, serialfile::kOffFullTime, 1970, 1, 2, 0, 0, 0);
    // Each stamp lies in the header as two separate parts. The high digit marks run, trigger or
    // full and the low digit the part, so a mix-up of either kind would show in the text.
    h.Bytes()[serialfile::kOffRunStamp1] = 0x11;
    h.Bytes()[serialfile::kOffRunStamp2] = 0x12;
    h.Bytes()[serialfile::kOffTriggerStamp1] = 0x21;
    h.Bytes()[serialfile::kOffTriggerStamp2] = 0x22;
    h.Bytes()[serialfile::kOffFullStamp1] = 0x31;
    h.Bytes()[serialfile::kOffFullStamp2] = 0x32;
    SerialTraceInfoContext c;
    // Stands in for the real formatting and prints one byte from each part. The second part's
    // first byte is expected at index 18 of 28, so the parts must be joined without a gap, 18
    // bytes and then 10.
    c.stampText = [](const std::uint8_t* stamp, std::size_t length) {
        return plat::Format("%d bytes %02X %02X\n", int(length), stamp[0], stamp[18]);
    };
    EXPECT_EQ(BuildSerialTraceStampsText(h, c), "***** Stamps when Trace Captured *****\n\n"
                                                "Trace Time Stamps\n"
                                                "Run Time                 : 04/03/2026 05:06:07\n"
                                                "Trigger Time             : 04/03/2026 05:06:08\n"
                                                "Full Time               : Not set, sampling halted\n"
                                                "\nTrace Run Voltage and Temperature Stamp\n28 bytes 11 12\n"
                                                "\nTrace Trigger Voltage and Temperature Stamp\n28 bytes 21 22\n"
                                                "\nTrace Full Voltage and Temperature Stamp\n28 bytes 31 32\n");
    // With a real date the same line shows the time, day before month: 31/12/2026.
    PutStamp(h, serialfile::kOffFullTime, 2026, 12, 31, 23, 59, 59);
    EXPECT_NE(BuildSerialTraceStampsText(h, c).find("Full Time                : 31/12/2026 23:59:59\n"),
              std::string::npos);
}

TEST(SerialTraceInfoText, HardwareBodyAndJoinedSections)
{
    SerialTraceInfoContext c;
    const std::string none = "***** Hardware Info when Trace Captured *****\n\n"
                             "This trace file does not contain any Hardware Info!\n";
    EXPECT_EQ(BuildSerialTraceHardwareInfoText(c), none);
    // The flag alone is not enough: with an empty body the text still says that there is no
    // hardware information.
    c.hasHardwareInfo = true;
    EXPECT_EQ(BuildSerialTraceHardwareInfoText(c), none) << "an empty body";
    c.hardwareInfo = "Board 27x\n";
    c.hardwareExtra = "FPGA 3\n";
    EXPECT_EQ(BuildSerialTraceHardwareInfoText(c), "***** Hardware Info when Trace Captured *****\n\nBoard 27x\n");
    // The extra text is set before this point but must stay out until debug is on; it then follows
    // the body directly, without a line between them.
    c.debug = true;
    EXPECT_EQ(BuildSerialTraceHardwareInfoText(c),
              "***** Hardware Info when Trace Captured *****\n\nBoard 27x\nFPGA 3\n");
    // Debug has to be off again, because the joined text below is compared with the plain file
    // information, which has no debug lines.
    c.debug = false;
    const CSerialTraceFileHeader h = InfoHeader();
    // The three flags choose file information, hardware information and stamps, joined in that
    // order. Every section ends with a line break, so the single one put between two sections
    // shows as an empty line. No section chosen gives an empty text, with no separator left over.
    EXPECT_EQ(JoinSerialTraceInfo(false, false, false, h, c), "");
    EXPECT_EQ(JoinSerialTraceInfo(true, true, false, h, c),
              std::string(kPlainFileInfo) + "\n" + BuildSerialTraceHardwareInfoText(c));
    EXPECT_EQ(JoinSerialTraceInfo(false, true, true, h, c),
              BuildSerialTraceHardwareInfoText(c) + "\n" + BuildSerialTraceStampsText(h, c));
}

// ---- Processing progress (105)

TEST(SerialTraceProgress, PayloadTable)
{
    auto payload = [](std::uint32_t kind, std::uint32_t done, std::uint32_t total) {
        // One byte longer than a valid message, so that the case with length 13 still points at
        // memory that exists. The three values lie at offsets 0, 4 and 8.
        std::array<std::uint8_t, 13> bytes{};
        serialfile::StoreU32(bytes.data(), kind);
        serialfile::StoreU32(bytes.data() + 4, done);
        serialfile::StoreU32(bytes.data() + 8, total);
        return bytes;
    };
    struct Case {
        std::uint32_t kind, done, total;
        std::size_t length;
        bool taken;
        std::uint32_t percent;
        bool hide;
    };
    // A message is taken when its kind is 4 and its length exactly 12; 11 and 13 are both refused.
    // The percentage is cut, so 1 of 3 gives 33. A total of 0 counts as finished, 100 percent, and
    // so avoids a division by zero. Reaching 100 also asks for the display to be hidden.
    const Case cases[] = {
        {4, 50, 200, 12, true, 25, false},  {4, 200, 200, 12, true, 100, true}, {4, 5, 0, 12, true, 100, true},
        {4, 1, 3, 12, true, 33, false},     {4, 50, 200, 11, false, 0, false},  {4, 50, 200, 13, false, 0, false},
        {3, 50, 200, 12, false, 0, false},
    };
    for (const Case& c : cases) {
        const auto bytes = payload(c.kind, c.done, c.total);
        const std::optional<SerialTraceProgress> p = ReadSerialTraceProgress(bytes.data(), c.length);
        ASSERT_EQ(p.has_value(), c.taken) << c.done << "/" << c.total << " length " << c.length;
        // A refused message has no value to look into, so the remaining checks would read an empty
        // optional.
        if (!p)
            continue;
        EXPECT_EQ(p->percent, c.percent);
        EXPECT_EQ(p->hide, c.hide);
        EXPECT_EQ(p->text, plat::Format("Processing Trace: %d%%", int(c.percent)));
    }
    EXPECT_FALSE(ReadSerialTraceProgress(nullptr, 12));
}

// ---- Closing while a save runs

using Rules = CSerialTraceCloseRules;

TEST(SerialTraceCloseRules, CloseTable)
{
    struct Case {
        bool offline, saving, compliance, pending, modal;
        Rules::CloseAction action;
        bool pendingAfter, requestAfter;
    };
    using A = Rules::CloseAction;
    // While connected, the first close during a save is only noted and the next one asks about
    // cancelling; a compliance trace closes at once even then. Without a connection a running save
    // does not hold the close back. An open modal dialog is ended first and the close is left as a
    // request for later, except for compliance, which closes directly.
    const Case cases[] = {
        // a file trace, or the current trace while connected
        {false, false, false, false, false, A::kClose, false, false},
        {false, true, true, false, false, A::kClose, false, false},
        {false, true, false, false, false, A::kMarkedPending, true, false},
        {false, true, false, true, false, A::kAskCancel, true, false},
        // the current trace without connection
        {true, true, false, false, false, A::kClose, false, false},
        {true, false, true, false, true, A::kClose, false, false},
        {true, false, false, false, true, A::kEndDialog, false, true},
    };
    for (const Case& c : cases) {
        // A new object for each case, since DecideClose changes the pending and request state that
        // the next case would otherwise inherit.
        Rules rules;
        rules.SetClosePending(c.pending);
        rules.SetModalOpen(c.modal);
        EXPECT_EQ(rules.DecideClose({c.offline, c.saving, c.compliance}), c.action)
            << c.offline << c.saving << c.compliance << c.pending << c.modal;
        EXPECT_EQ(rules.IsClosePending(), c.pendingAfter);
        // Reading the request also clears it, so a close that was put off behind a dialog is
        // carried out once and not again at the next query.
        EXPECT_EQ(rules.TakeCloseRequest(), c.requestAfter);
        EXPECT_FALSE(rules.TakeCloseRequest()) << "taken once";
    }
}

TEST(SerialTraceCloseRules, SecondCloseDuringASaveAsksToCancel)
{
    Rules rules;
    // The facts are given in the order offline, saving, compliance.
    const Rules::Facts saving{false, true, false};
    EXPECT_EQ(rules.DecideClose(saving), Rules::CloseAction::kMarkedPending);
    // The same facts give another answer because the first call left the close pending. The save
    // question that follows sees this state too and offers cancelling alone.
    EXPECT_EQ(rules.DecideClose(saving), Rules::CloseAction::kAskCancel);
    EXPECT_EQ(rules.DecideSaveModified(saving), Rules::SaveQuestion::kAskCancelOnly);
}

TEST(SerialTraceCloseRules, SaveModifiedQuestions)
{
    using Q = Rules::SaveQuestion;
    Rules rules;
    // This runs before anything is pending. Saving together with compliance gives a question of
    // its own, but being offline outweighs both and leads back to the ordinary one about saving
    // changes.
    EXPECT_EQ(rules.DecideSaveModified({false, true, true}), Q::kAskCancelMayClose);
    EXPECT_EQ(rules.DecideSaveModified({false, true, false}), Q::kAskSaveChanges) << "no close waits yet";
    EXPECT_EQ(rules.DecideSaveModified({false, false, true}), Q::kAskSaveChanges);
    EXPECT_EQ(rules.DecideSaveModified({true, true, true}), Q::kAskSaveChanges);
    // Returns true just when this call sets the pending state, so a caller can tell its own mark
    // from an earlier one. Once set, it turns the answer for a plain save from kAskSaveChanges
    // into kAskCancelOnly.
    EXPECT_TRUE(rules.MarkPendingIfSaving(true));
    EXPECT_FALSE(rules.MarkPendingIfSaving(true)) << "already pending";
    EXPECT_EQ(rules.DecideSaveModified({false, true, false}), Q::kAskCancelOnly);
    // Needs an object of its own, because the other one is already pending and would not show that
    // a finished save leaves the state alone.
    Rules idle;
    EXPECT_FALSE(idle.MarkPendingIfSaving(false)) << "the save ended meanwhile";
    EXPECT_FALSE(idle.IsClosePending());
}

TEST(SerialTraceCloseRules, SaveResultTable)
{
    struct Case {
        std::uint32_t command;
        bool pending, hasView, compliance;
        bool close, saveOver, restore;
    };
    // With a close pending, exactly one of close and saveOver is set. Closing needs a view, no
    // compliance and a save that did not fail. The modified mark is restored after a failed or
    // aborted save unless the trace closes, since the changes are then still unsaved. Without a
    // pending close nothing but that mark is at stake.
    const Case cases[] = {
        {WM_TRACE_SAVE_DONE, true, true, false, true, false, false},
        {WM_TRACE_SAVE_DONE, true, true, true, false, true, false},
        {WM_TRACE_SAVE_DONE, true, false, false, false, true, false},
        {WM_TRACE_SAVE_DONE, false, true, false, false, false, false},
        {WM_TRACE_SAVE_FAILED, true, true, false, false, true, true},
        {WM_TRACE_SAVE_FAILED, false, true, false, false, false, true},
        {WM_TRACE_SAVE_ABORTED, true, true, false, true, false, false},
        {WM_TRACE_SAVE_ABORTED, true, true, true, false, true, true},
        {WM_TRACE_SAVE_ABORTED, false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        Rules rules;
        rules.SetClosePending(c.pending);
        const Rules::ResultActions a = rules.OnSaveResult(c.command, c.hasView, c.compliance);
        const std::string which = plat::Format("%u pending %d view %d compliance %d", c.command, c.pending,
                                               c.hasView, c.compliance);
        EXPECT_EQ(a.close, c.close) << which;
        EXPECT_EQ(a.saveOver, c.saveOver) << which;
        EXPECT_EQ(a.restoreModified, c.restore) << which;
        // Each of the three results ends the wait, even where the trace stays open; otherwise the
        // next save would finish with a close nobody had asked for.
        EXPECT_FALSE(rules.IsClosePending()) << which;
    }
    Rules other;
    other.SetClosePending(true);
    // A progress message is not an end of the save, so it must neither trigger an action nor use
    // up the pending close.
    const Rules::ResultActions none = other.OnSaveResult(WM_TRACE_SAVE_PROGRESS, true, false);
    EXPECT_FALSE(none.close || none.saveOver || none.restoreModified);
    EXPECT_TRUE(other.IsClosePending()) << "another message changes nothing";
    // The state from before the save is kept so that it can be put back if the save fails or is
    // aborted.
    other.SaveStarted(true);
    EXPECT_TRUE(other.ModifiedBeforeSave());
}

} // namespace

// ---- Save As names

namespace {

TEST(SerialSaveNames, TypeSwitchRewritesTheExtension)
{
    struct Case {
        const char* typed;
        int type;
        const char* name;
    };
    // Type 1 stands for .str and type 2 for .tra; type 3 leaves the name as it is. What follows
    // the last dot of the file name is replaced, so a.b.str becomes a.b.tra. A dot in a folder
    // name is no extension: /t.d/link gets .str appended. An empty name becomes the bare
    // extension.
    const Case cases[] = {
        {"/t/link.str", 2, "/t/link.tra"}, {"/t/link.tra", 1, "/t/link.str"}, {"/t/link", 2, "/t/link.tra"},
        {"/t/a.b.str", 2, "/t/a.b.tra"},   {"/t.d/link", 1, "/t.d/link.str"}, {"/t/link.str", 3, "/t/link.str"},
        {"", 1, ".str"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialSaveNameForType(c.typed, c.type), c.name) << c.typed << " type " << c.type;
}

TEST(SerialSaveNames, BinaryChoiceEndsInStr)
{
    struct Case {
        const char* chosen;
        int type;
        const char* name;
    };
    // Unlike the type switch, this step adds the extension and replaces nothing: link.tra becomes
    // link.tra.str, so the name the user chose stays readable. An ending of .STR already counts,
    // as case is ignored. For types 2 and 3 the name is passed through, even without an extension.
    const Case cases[] = {
        {"/t/link.str", 1, "/t/link.str"}, {"/t/link.STR", 1, "/t/link.STR"}, {"/t/link.tra", 1, "/t/link.tra.str"},
        {"/t/link", 1, "/t/link.str"},     {"/t/link", 2, "/t/link"},         {"/t/link.x", 3, "/t/link.x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialSaveChosenName(c.chosen, c.type), c.name) << c.chosen << " type " << c.type;
}

} // namespace
