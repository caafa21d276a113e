// The analyzer trace document's logic without Qt: the template header, the
// replies it handles itself, the information texts, the save range and the
// window title.

#include "platform/Archive.h"
#include "trace/CTraceFileHeader.h"
#include "trace/TraceFileFormat.h"
#include "trace/parallel/TraceDocReplies.h"
#include "trace/parallel/TraceInfoText.h"
#include "trace/TraceSaveRange.h"
#include "trace/TraceTemplateHeader.h"
#include "trace/TraceTitle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Writes the three header fields through the archive in the order the loader reads them, so a test
// can vary the text or either version number on its own. A 27-character text gives 1 + 27 + 4 + 4
// = 36 bytes.
std::vector<std::uint8_t> TemplateHeaderBytes(const std::string& text, std::int32_t major, std::int32_t minor)
{
    plat::MemoryStream stream;
    plat::Archive ar(stream, plat::Archive::Mode::Store);
    ar << text << major << minor;
    // The archive is still open here, so this relies on stored values reaching the stream without
    // a flush or close.
    return stream.Bytes();
}

// Returns the loader's refusal text, where an empty string means the header was accepted. A
// non-null left receives the number of bytes the loader did not consume.
std::string LoadTemplateHeaderFrom(const std::vector<std::uint8_t>& bytes, std::uint64_t* left = nullptr)
{
    plat::MemoryStream stream(bytes);
    plat::Archive ar(stream, plat::Archive::Mode::Load);
    std::string refusal = LoadTraceTemplateHeader(ar);
    if (left)
        *left = ar.Remaining();
    return refusal;
}

// Lays out a reply as consecutive 32-bit words. The optional extra bytes give lengths that are not
// a multiple of four.
std::vector<std::uint8_t> Payload(std::initializer_list<std::uint32_t> words, std::size_t extraBytes = 0)
{
    // The vector starts zeroed, so the extra bytes are trailing zeros: three words and one extra
    // byte make a payload of 13 bytes.
    std::vector<std::uint8_t> bytes(words.size() * 4 + extraBytes);
    std::size_t i = 0;
    // Word k lands at byte offset 4 * k, because i is advanced after its old value has been used.
    for (std::uint32_t w : words)
        tracefile::StoreU32(bytes.data() + 4 * i++, w);
    return bytes;
}

} // namespace

// Pins the stored layout byte by byte, since a round trip alone would miss a change made to both
// the writer and the loader.
TEST(TraceTemplateHeader, WrittenHeaderIsThirtySixBytes)
{
    plat::MemoryStream stream;
    plat::Archive ar(stream, plat::Archive::Mode::Store);
    StoreTraceTemplateHeader(ar);
    const std::vector<std::uint8_t>& bytes = stream.Bytes();
    ASSERT_EQ(bytes.size(), 36u);
    // A single length byte precedes the text, which fills bytes 1 to 27. The major version
    // therefore starts at byte 28 and the minor at byte 32.
    EXPECT_EQ(bytes[0], 27);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 28), "Quorbit Trace Template File");
    EXPECT_EQ(tracefile::LoadU32(bytes.data() + 28), 1u);
    EXPECT_EQ(tracefile::LoadU32(bytes.data() + 32), 0u);
    EXPECT_EQ(LoadTemplateHeaderFrom(bytes), "");
}

// The text must match exactly, including its case, before the version counts. The major version is
// compared as a signed number: -1 is not above 1 and loads, while as unsigned it would be
// 0xFFFFFFFF and be refused.
TEST(TraceTemplateHeader, VersionsAndKindsAsATable)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* refusal;
    };
    // Cut inside the text: the length byte promises 27 characters but only four follow. The loader
    // must turn the short read into a refusal text instead of letting an error escape.
    std::vector<std::uint8_t> five = TemplateHeaderBytes("Quorbit Trace Template File", 1, 0);
    five.resize(5);
    const Case cases[] = {
        {"1.0 loads", TemplateHeaderBytes("Quorbit Trace Template File", 1, 0), ""},
        {"0.0 loads", TemplateHeaderBytes("Quorbit Trace Template File", 0, 0), ""},
        {"1.1", TemplateHeaderBytes("Quorbit Trace Template File", 1, 1), kUnknownTraceTemplateVersionText},
        {"2.0", TemplateHeaderBytes("Quorbit Trace Template File", 2, 0), kUnknownTraceTemplateVersionText},
        {"0.1", TemplateHeaderBytes("Quorbit Trace Template File", 0, 1), kUnknownTraceTemplateVersionText},
        {"signed -1.0 loads", TemplateHeaderBytes("Quorbit Trace Template File", -1, 0), ""},
        {"setup template", TemplateHeaderBytes("Quorbit Setup Template File", 1, 0), kNotTraceTemplateFileText},
        {"other case", TemplateHeaderBytes("quorbit trace template file", 1, 0), kNotTraceTemplateFileText},
        {"five bytes", five, kNotTraceTemplateFileText},
        {"empty", {}, kNotTraceTemplateFileText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadTemplateHeaderFrom(c.bytes), c.refusal) << c.name;
    // The table compares against the constants themselves, so a changed wording would pass there.
    // These literals pin what the user reads.
    EXPECT_EQ(std::string(kUnknownTraceTemplateVersionText), "Unknown version of the trace template file!");
    EXPECT_EQ(std::string(kNotTraceTemplateFileText), "This is not a trace template file!");
}

// The loader must consume exactly the 36 header bytes, because the template body is read from the
// same archive right after it. Of the 37 bytes here, one has to remain.
TEST(TraceTemplateHeader, TheBodyFollowsTheHeader)
{
    std::vector<std::uint8_t> bytes = TemplateHeaderBytes("Quorbit Trace Template File", 1, 0);
    bytes.push_back(0xAB);
    std::uint64_t left = 0;
    EXPECT_EQ(LoadTemplateHeaderFrom(bytes, &left), "");
    EXPECT_EQ(left, 1u);
}

// A percentage needs a first word of 4 and a length of exactly 12 bytes; 11 and 13 bytes give no
// value. The other two words are the amount done and the total, and the result is rounded down:
// 999 * 100 / 1000 = 99.
TEST(TraceDocReplies, ProgressTable)
{
    struct Case {
        std::vector<std::uint8_t> payload;
        std::optional<std::uint32_t> percent;
    };
    const Case cases[] = {
        {Payload({4, 999, 1000}), 99u},   // 99.9 % shows 99
        {Payload({4, 1000, 1000}), 100u},
        {Payload({4, 0, 1000}), 0u},
        {Payload({4, 5, 0}), 100u},       // a total of 0 counts as done
        {Payload({4, 0, 0}), 100u},
        {Payload({4, 0x41000000, 5}), 100u},   // past the total: done, not a wrapped number
        {Payload({4, 0xFFFFFFFF, 0xFFFFFFFE}), 100u},
        {Payload({3, 500, 1000}), std::nullopt},
        {Payload({4, 500, 1000}, 1), std::nullopt},
        {std::vector<std::uint8_t>(11), std::nullopt},
        {{}, std::nullopt},
    };
    // The empty case passes a null pointer with size 0, so the reader has to check the size before
    // it touches the data.
    for (const Case& c : cases)
        EXPECT_EQ(ReadTraceProgressPercent(c.payload.empty() ? nullptr : c.payload.data(), c.payload.size()),
                  c.percent)
            << c.payload.size();
    EXPECT_EQ(TraceProgressText(99), "Processing Trace: 99%");
}

// The reply holds a found flag, the match index, a count and then that many line numbers. The
// first three words are the fixed part and must be complete.
TEST(TraceDocReplies, SearchCompleted)
{
    const std::vector<std::uint8_t> one = Payload({1, 0, 1, 77});
    auto reply = ReadTraceSearchCompletedReply(one.data(), one.size());
    // An assertion rather than an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->found);
    EXPECT_EQ(reply->lines, std::vector<std::uint32_t>{77});
    EXPECT_EQ(TraceSearchCompletedText(reply->lines.size()), "Search completed with 1 match");

    // The index word 0xFFFFFFFF comes back as -1, so the index is read as a signed number.
    const std::vector<std::uint8_t> none = Payload({0, 0xFFFFFFFF, 0});
    reply = ReadTraceSearchCompletedReply(none.data(), none.size());
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->found);
    EXPECT_EQ(reply->matchIndex, -1);
    EXPECT_EQ(TraceSearchCompletedText(reply->lines.size()), "Search completed with 0 matches");

    // A count beyond the payload reads only the samples it holds.
    const std::vector<std::uint8_t> cut = Payload({1, 1, 1000000, 5, 9});
    reply = ReadTraceSearchCompletedReply(cut.data(), cut.size());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->lines, (std::vector<std::uint32_t>{5, 9}));
    EXPECT_EQ(reply->matchIndex, 1);

    // Two words and three bytes make 11 bytes, one short of the fixed part, so there is no reply
    // at all.
    const std::vector<std::uint8_t> shortOne = Payload({1, 0}, 3);
    EXPECT_FALSE(ReadTraceSearchCompletedReply(shortOne.data(), shortOne.size()));
}

// This reply has just two words, a found flag and a line. A hit becomes a list of one line with
// index 0, the same form a search result has.
TEST(TraceDocReplies, FindAndEdgeReplies)
{
    const std::vector<std::uint8_t> found = Payload({1, 1234});
    auto reply = ReadTraceFindReply(found.data(), found.size());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->lines, std::vector<std::uint32_t>{1234});
    EXPECT_EQ(reply->matchIndex, 0);
    // The line word is filled in although nothing was found, which shows that the flag decides and
    // the line is dropped.
    const std::vector<std::uint8_t> missed = Payload({0, 1234});
    reply = ReadTraceFindReply(missed.data(), missed.size());
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->found);
    EXPECT_TRUE(reply->lines.empty());
    // One byte short of the two words.
    EXPECT_FALSE(ReadTraceFindReply(found.data(), 7));
}

namespace {

// A header as a saved PCI trace of revision 0.5 writes it.
CTraceFileHeader InfoHeader()
{
    CTraceFileHeader h;
    // Copies the seven characters without a terminating zero; the debug text shows them as the
    // File Id.
    std::memcpy(h.Bytes().data(), "QBTRACE", 7);
    h.SetU32(tracefile::kOffFileVersion, 3);
    h.SetFirstSavedLine(100);
    h.SetLastSavedLine(1099);
    // Main and sub version together form the revision that decides which lines the texts contain.
    // The tests lower the sub version to 4 to lose the program version and to 0 to lose the full
    // time.
    h.SetRecordU32(tracefile::kRecMainVersion, 0);
    h.SetRecordU32(tracefile::kRecSubVersion, 5);
    h.SetRecordU32(tracefile::kRecBusType, 0);
    h.SetRecordU32(tracefile::kRecSampleWidth, 32);
    h.SetRecordU32(tracefile::kRecTraceLength, 32000);
    h.SetRecordU32(tracefile::kRecTriggerPosition, 600);
    // The period is in picoseconds: 30000 ps are 30 ns, which the text shows as 33.3MHz.
    h.SetRecordU32(tracefile::kRecClockPeriod, 30000);
    h.SetRecordU32(tracefile::kRecSamplingTriggered, 1);
    std::memcpy(h.Bytes().data() + tracefile::kOffProgramVersion, "5.40.000", 8);
    TraceSystemTime run;
    run.year = 2026;
    run.month = 12;
    run.day = 5;
    run.hour = 9;
    run.minute = 7;
    run.second = 3;
    h.SetTime(tracefile::kOffRunTime, run);
    // The trigger comes one second after the run, so swapped times would show up in the text. The
    // full time stays unset, which the stamp tests depend on.
    TraceSystemTime trigger = run;
    trigger.second = 4;
    h.SetTime(tracefile::kOffTriggerTime, trigger);
    return h;
}

} // namespace

// Compares the whole text, so the order of the lines, the label padding to 25 columns and the
// absence of debug lines are all fixed.
TEST(TraceInfoText, FileInfoGolden)
{
    CTraceInfoTextContext context;
    context.samplingModeName = "STANDARD";
    EXPECT_EQ(BuildTraceFileInfoText(InfoHeader(), context),
              "***** Trace File Info *****\n\n"
              "Quorbit version          : 5.40.000\n"
              "Bus Type                 : PCI\n"
              "Sampling triggered       : TRUE\n"
              "Trigger Position         : 600\n"
              "Sampling Speed           : 33.3MHz\n"
              "Sampling Mode            : STANDARD\n"
              "Trace Length             : 32000 Bytes\n"
              "First Saved Line         : 100\n"
              "Last Saved Line          : 1099\n");
}

TEST(TraceInfoText, ClockVersionTriggerAndDebugLines)
{
    CTraceFileHeader h = InfoHeader();
    // A zero period has no frequency and must give a text of its own instead of a division by
    // zero.
    h.SetRecordU32(tracefile::kRecClockPeriod, 0);
    h.SetRecordU32(tracefile::kRecSubVersion, 4);   // 0.4: no program version
    // The header still holds trigger position 600, but without a trigger that line is left out.
    h.SetRecordU32(tracefile::kRecSamplingTriggered, 0);
    h.SetRecordU32(tracefile::kRecBusType, 3);
    // No sampling mode name is set in this context, so the Sampling Mode line is expected to be
    // missing.
    CTraceInfoTextContext context;
    std::string text = BuildTraceFileInfoText(h, context);
    EXPECT_NE(text.find("Sampling Speed           : No Clock\n"), std::string::npos);
    EXPECT_EQ(text.find("Quorbit version"), std::string::npos);
    EXPECT_EQ(text.find("Trigger Position"), std::string::npos);
    EXPECT_EQ(text.find("Sampling Mode"), std::string::npos);
    EXPECT_NE(text.find("Sampling triggered       : FALSE\n"), std::string::npos);
    EXPECT_NE(text.find("Bus Type                 : VME P2\n"), std::string::npos);
    EXPECT_EQ(text.find("File Id"), std::string::npos);
    EXPECT_EQ(text.find("Bat Error Skipped"), std::string::npos);

    // The same header and context are used again, so the lines found below appear because debug is
    // on.
    context.debug = true;
    h.SetViewType(2);
    h.SetDecodeFlags(0x23);
    text = BuildTraceFileInfoText(h, context);
    // Each line is searched for separately, so this checks the label, padding and value but not
    // the order.
    for (const char* line : {"File Id                  : QBTRACE\n", "File Version             : 3\n",
                             "Header Size              : 242 Bytes\n", "Decode Flags             : 0x23\n",
                             "View Type                : ALPHA AND WAVE\n", "Sample Width             : 32\n",
                             "Bat Error Skipped        : FALSE\n", "OverflowIdxBeforeTrigger : 0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(TraceInfoText, StampsWithTheFullTimeUnset)
{
    CTraceInfoTextContext context;
    context.stampText = [](const std::uint8_t* stamp, std::size_t length) {
        return "stamp of " + std::to_string(length) + " bytes\n";
    };
    const std::string text = BuildTraceStampsText(InfoHeader(), context);
    // Dates are written day first: 05/12/2026 is 5 December. The label of the unset full time is
    // padded to 21 columns, not 25.
    EXPECT_EQ(text,
              "***** Stamps when Trace Captured *****\n\n"
              "Trace Time Stamps\n"
              "Run Time                 : 05/12/2026 09:07:03\n"
              "Trigger Time             : 05/12/2026 09:07:04\n"
              "Full Time            : Not set, sampling halted\n"
              "\n"
              "Trace Run Voltage and Temperature Stamp\n"
              "stamp of 18 bytes\n"
              "\n"
              "Trace Trigger Voltage and Temperature Stamp\n"
              "stamp of 18 bytes\n"
              "\n"
              "Trace Full Voltage and Temperature Stamp\n"
              "stamp of 18 bytes\n");
}

TEST(TraceInfoText, StampsOfRevisionZeroAndSetFullTime)
{
    CTraceFileHeader h = InfoHeader();
    TraceSystemTime full;
    full.year = 2026;
    full.month = 1;
    full.day = 2;
    full.hour = 3;
    full.minute = 4;
    full.second = 5;
    h.SetTime(tracefile::kOffFullTime, full);
    TraceSystemTime early;
    early.year = 1970;
    early.month = 1;
    early.day = 1;
    h.SetTime(tracefile::kOffTriggerTime, early);
    CTraceInfoTextContext context;
    std::string text = BuildTraceStampsText(h, context);
    EXPECT_NE(text.find("Full Time                : 02/01/2026 03:04:05\n"), std::string::npos);
    EXPECT_EQ(text.find("Trigger Time"), std::string::npos);   // a 1970 trigger time is not shown
    // A 1970 full time, as a never-set time is: not set, sampling halted.
    h.SetTime(tracefile::kOffFullTime, early);
    text = BuildTraceStampsText(h, context);
    EXPECT_NE(text.find("Full Time            : Not set, sampling halted\n"), std::string::npos);
    // The wider padding belongs to the line with a date, so this search tells the two forms apart.
    EXPECT_EQ(text.find("Full Time                :"), std::string::npos);

    // The main version is already 0, so clearing the sub version makes the revision 0.0.
    h.SetRecordU32(tracefile::kRecSubVersion, 0);   // revision 0.0: no full time, no stamps
    text = BuildTraceStampsText(h, context);
    EXPECT_EQ(text.find("Full Time"), std::string::npos);
    EXPECT_EQ(text.find("Voltage and Temperature"), std::string::npos);
}

// The notice appears without the flag and also when the flag is set but the texts are empty. The
// extra text is added only in debug mode.
TEST(TraceInfoText, HardwareInfoAndJoining)
{
    CTraceInfoTextContext context;
    EXPECT_EQ(BuildTraceHardwareInfoText(context), "This trace file does not contain any Hardware Info!\n");
    context.hasHardwareTexts = true;
    EXPECT_EQ(BuildTraceHardwareInfoText(context), "This trace file does not contain any Hardware Info!\n");
    context.hardwareSummary = "Board: PCI\n";
    context.hardwareExtra = "Extra: 1\n";
    EXPECT_EQ(BuildTraceHardwareInfoText(context), "***** Hardware Info when Trace Captured *****\n\nBoard: PCI\n");
    context.debug = true;
    EXPECT_EQ(BuildTraceHardwareInfoText(context),
              "***** Hardware Info when Trace Captured *****\n\nBoard: PCI\nExtra: 1\n");
    // Back to normal output, so the joined parts below carry no debug lines.
    context.debug = false;

    const CTraceFileHeader h = InfoHeader();
    // The chosen parts are joined in the order file, hardware, stamps, with one newline between
    // neighbours. A single part gets no separator, and choosing none gives an empty string.
    EXPECT_EQ(JoinTraceInfoParts(false, false, false, h, context), "");
    EXPECT_EQ(JoinTraceInfoParts(false, true, false, h, context), BuildTraceHardwareInfoText(context));
    EXPECT_EQ(JoinTraceInfoParts(true, true, true, h, context),
              BuildTraceFileInfoText(h, context) + "\n" + BuildTraceHardwareInfoText(context) + "\n" +
                  BuildTraceStampsText(h, context));
}

// The dialog works with offsets from the trigger line, the range object keeps line numbers within
// the trace, and the result adds the first sample number. The choices are 0 for all, 1 for the
// current view and 2 for the entered range.
TEST(TraceSaveRange, DialogValuesAndChoices)
{
    // A one-line trace offers -trigger .. -trigger.
    CTraceSaveRange range;
    CTraceSaveRangeDialogValues v = PrepareTraceSaveRange(range, 1, 0);
    EXPECT_EQ(v.lowest, 0);
    EXPECT_EQ(v.highest, 0);
    EXPECT_EQ(v.from, 0);
    EXPECT_EQ(v.to, 0);
    // After the range come the choice, from, to, line count, first sample, trigger line, and the
    // first and last line in view.
    CTraceSavedLines lines = ApplyTraceSaveRange(range, 0, 0, 0, 1, 500, 0, 0, 0);
    EXPECT_EQ(lines.first, 500u);
    EXPECT_EQ(lines.last, 500u);

    // 1000 lines, trigger at line 600, first sample 100.
    range = {};
    // The lowest offset is 0 - 600 and the highest is 999 - 600 = 399. A fresh range offers this
    // full extent.
    v = PrepareTraceSaveRange(range, 1000, 600);
    EXPECT_EQ(v.lowest, -600);
    EXPECT_EQ(v.highest, 399);
    EXPECT_EQ(v.from, -600);
    EXPECT_EQ(v.to, 399);
    lines = ApplyTraceSaveRange(range, 2, -10, 20, 1000, 100, 600, 0, 0);
    EXPECT_EQ(lines.first, 100u + 590u);
    EXPECT_EQ(lines.last, 100u + 620u);
    EXPECT_EQ(range.choice, 2);
    // Opening the dialog again turns the stored lines back into offsets: 590 - 600 = -10 and 620 -
    // 600 = 20.
    v = PrepareTraceSaveRange(range, 1000, 600);
    EXPECT_EQ(v.choice, 2);
    EXPECT_EQ(v.from, -10);
    EXPECT_EQ(v.to, 20);
    // All keeps the stored range.
    lines = ApplyTraceSaveRange(range, 0, 0, 0, 1000, 100, 600, 0, 0);
    EXPECT_EQ(lines.first, 100u);
    EXPECT_EQ(lines.last, 1099u);
    EXPECT_EQ(range.first, 590);
    EXPECT_EQ(range.last, 620);
    // Current View stores the lines in view.
    lines = ApplyTraceSaveRange(range, 1, 0, 0, 1000, 100, 600, 40, 79);
    EXPECT_EQ(lines.first, 140u);
    EXPECT_EQ(lines.last, 179u);
    EXPECT_EQ(range.first, 40);
}

// Files are compared by identity, not by spelling: a symbolic link, a hard link and a path with a
// dot component all count as the same file.
TEST(TraceSaveRange, SameFileByNameOrLink)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qb_same_trace_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string a = (dir / "a.trc").string();
    const std::string b = (dir / "b.trc").string();
    // The temporary stream closes at the end of the statement, so the file exists before the links
    // to it are made.
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    std::filesystem::create_symlink(a, dir / "link.trc");
    std::filesystem::create_hard_link(a, dir / "hard.trc");
    EXPECT_TRUE(IsSameTraceFile(a, a));
    EXPECT_TRUE(IsSameTraceFile((dir / "link.trc").string(), a));
    EXPECT_TRUE(IsSameTraceFile((dir / "hard.trc").string(), a));
    EXPECT_TRUE(IsSameTraceFile((dir / "." / "a.trc").string(), a));
    EXPECT_FALSE(IsSameTraceFile(b, a));
    // A target that does not exist yet, like the empty name below, is simply a different file and
    // not an error.
    EXPECT_FALSE(IsSameTraceFile((dir / "new.trc").string(), a));
    EXPECT_FALSE(IsSameTraceFile("", a));

    EXPECT_FALSE(IsTraceFileReadOnly(a));
    // Replaces the whole permission set, which takes the write permission away from the owner too.
    std::filesystem::permissions(b, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_TRUE(IsTraceFileReadOnly(b));
    // The read-only file can still be deleted, since on POSIX that depends on the permissions of
    // its folder.
    std::filesystem::remove_all(dir);
}

TEST(TraceTitle, PathsAndTitles)
{
    EXPECT_EQ(AbbreviateTracePath("/tmp/a.trc"), "/tmp/a.trc");
    const std::string longPath = "/home/engineer/traces/2026/december/run1.trc";
    const std::string shortened = AbbreviateTracePath(longPath);
    EXPECT_LE(shortened.size(), 30u);
    // The first folder and as many trailing parts as fit are kept. This is 27 characters; keeping
    // 2026 as well would make 32, past the limit of 30.
    EXPECT_EQ(shortened, "/home/.../december/run1.trc");
    // A file name is never cut: its 34 characters exceed the limit, so the folders are dropped and
    // the name is returned whole.
    EXPECT_EQ(AbbreviateTracePath("/a/b/a-file-name-longer-than-thirty.trc"), "a-file-name-longer-than-thirty.trc");
    EXPECT_EQ(ComposeTraceTitle("Current Trace", "PCI", "STANDARD", "50%"),
              "Current Trace - PCI STANDARD Mode, Triggered at 50%");
    // With all three details empty the title is the bare path, without the dash or the mode text.
    EXPECT_EQ(ComposeTraceTitle("/tmp/a.trc", "", "", ""), "/tmp/a.trc");
}
