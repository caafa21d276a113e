// The exerciser document's connection and command lifecycle, with a fake
// frame that records what is sent and answers injected by the test.

#include "ExerciserDocFakes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

using exertest::DocHarness;
using exertest::InitBlock;
using exertest::Le;
using Lines = std::vector<std::string>;

// Connecting by itself only sends request 511 on the bus named by the frame's record. The document
// becomes ready when the answer block arrives, so the test checks both sides of that gap.
TEST(ExerciserDocConnection, InitialisationRequestAndReady) {
    DocHarness h;
    // The record has to be in place before SetConnected, because the request goes out during that
    // call and takes its bus number from here.
    h.frame.record = exertest::ExerciserRecord(1);
    h.doc->SetConnected(true);
    ASSERT_EQ(h.frame.sent.size(), 1u);
    EXPECT_EQ(h.frame.sent[0].code, 511);
    EXPECT_EQ(h.frame.sent[0].bus, 1);
    EXPECT_TRUE(h.frame.sent[0].payload.empty());
    EXPECT_FALSE(h.doc->IsReady());
    h.doc->SetConnected(true);   // no change: nothing sent again
    EXPECT_EQ(h.frame.sent.size(), 1u);
    EXPECT_TRUE(h.Deliver(511, InitBlock(1, 1)));
    EXPECT_EQ(h.out.lines, Lines{"status:Exerciser Ready"});
    EXPECT_TRUE(h.doc->IsReady());
    EXPECT_TRUE(h.doc->IsIdle());
}

// The third InitBlock argument is the number of a command already running. The document takes it
// over as its current command, so it reports busy and offers Quit instead of becoming ready.
TEST(ExerciserDocConnection, RunningCommandIsAdopted) {
    DocHarness h;
    h.frame.record = exertest::ExerciserRecord(0);
    h.doc->SetConnected(true);
    h.Deliver(511, InitBlock(0, 1, 502));
    EXPECT_EQ(h.out.lines, (Lines{"status:Exerciser Ready",
                                  "text:Command m (Modify) is currently running, select 'Quit' to terminate the command"}));
    EXPECT_FALSE(h.doc->IsReady());
    EXPECT_EQ(h.doc->GetCurrentCommand(), 502u);
    ExerciserStatus_T status;
    h.doc->GetStatus(status);
    EXPECT_EQ(status.busy, 1u);
    EXPECT_EQ(status.ready, 0u);
    EXPECT_EQ(status.state[4], 0xF6);   // 502 = 0x1F6 at offset 4
    EXPECT_EQ(status.state[5], 0x01);
    EXPECT_EQ(h.doc->GetPromptState().quit, 1u);
}

// An init result of 0 leaves the decision to the user. Yes makes the document ready just as result
// 1 does; No ends with the same two error lines as result 2 in the next test.
TEST(ExerciserDocConnection, ResultZeroAnsweredNoOrYes) {
    for (bool yes : {false, true}) {
        // A fresh harness for each answer keeps the output, the asked prompts and the ready state
        // of one round out of the other.
        DocHarness h;
        h.frame.record = exertest::ExerciserRecord(0);
        h.prompts.answers = {yes};
        h.doc->SetConnected(true);
        h.Deliver(511, InitBlock(0, 0));
        ASSERT_EQ(h.prompts.asked.size(), 1u);
        EXPECT_EQ(h.prompts.asked[0],
                  "Exerciser as Master|The exerciser could not do config cycles to set the master enable bit.\nDo you "
                  "want to enable for commands (YES requires that the test system set the master enable bit)?");
        if (yes) {
            EXPECT_TRUE(h.doc->IsReady());
            EXPECT_EQ(h.out.lines, Lines{"status:Exerciser Ready"});
        } else {
            EXPECT_FALSE(h.doc->IsReady());
            EXPECT_EQ(h.out.lines, (Lines{"error:Unable to initialize Exerciser!", "error:No Exerciser"}));
        }
    }
}

// Result 2 is reported in an error box with no question asked, and the initialisation then counts
// as failed.
TEST(ExerciserDocConnection, NoGrantAndUndefinedBus) {
    DocHarness h;
    h.frame.record = exertest::ExerciserRecord(0);
    h.doc->SetConnected(true);
    h.Deliver(511, InitBlock(0, 2));
    EXPECT_EQ(h.prompts.errors,
              Lines{"Exerciser Error|The exerciser does not respond, possibly due to no grant!"});
    EXPECT_EQ(h.out.lines, (Lines{"error:Unable to initialize Exerciser!", "error:No Exerciser"}));
    EXPECT_FALSE(h.doc->IsReady());

    // Bus 5 is not one the document knows. No request is sent and the line differs from the usual
    // failure text, yet the document still counts as connected.
    DocHarness u;
    u.frame.record = exertest::ExerciserRecord(5);
    u.doc->SetConnected(true);
    EXPECT_TRUE(u.frame.sent.empty());
    EXPECT_EQ(u.out.lines, Lines{"error:Undefined Bus"});
    EXPECT_TRUE(u.doc->IsConnected());
}

TEST(ExerciserDocConnection, FailedSendDisconnectsAndShortAnswerChangesNothing) {
    DocHarness h;
    h.frame.record = exertest::ExerciserRecord(0);
    // When the request cannot be sent, the document drops the connection within SetConnected
    // itself. Only "No Exerciser" is printed, without the "Unable to initialize" line that a bad
    // answer produces.
    h.frame.sendOk = false;
    h.doc->SetConnected(true);
    EXPECT_FALSE(h.doc->IsConnected());
    EXPECT_EQ(h.out.lines, Lines{"error:No Exerciser"});

    DocHarness s;
    s.frame.record = exertest::ExerciserRecord(0);
    s.doc->SetConnected(true);
    // The copy is taken after connecting and before the answer, so the comparison below covers
    // only what the answer does to the block.
    const auto before = s.doc->StateBlock().Array();
    auto block = InitBlock(0, 1);
    // 422 bytes is one short of a full block of 423. The answer must be rejected as a whole, with
    // no partial copy into the state block.
    block.resize(422);
    s.Deliver(511, block);
    EXPECT_EQ(s.doc->StateBlock().Array(), before);
    EXPECT_FALSE(s.doc->IsReady());
}

// A frame has one consumer slot per id, here 1, and the first document holds it. A second document
// on the same frame is refused with a beep and must not displace the first; destroying the first
// empties the slot.
TEST(ExerciserDocConnection, SecondDocumentRefusedAndHostTitle) {
    DocHarness h;
    ExerciserDocSeams seams;
    seams.frame = &h.frame;
    seams.prompts = &h.prompts;
    CExerciserDoc second(seams);
    EXPECT_FALSE(second.OnNewDocument("Exerciser2"));
    EXPECT_EQ(h.prompts.beeps, 1);
    EXPECT_EQ(h.frame.GetDataConsumer(1), h.doc.get());
    h.doc.reset();
    EXPECT_EQ(h.frame.GetDataConsumer(1), nullptr);

    DocHarness host;
    host.frame.record = exertest::ExerciserRecord(0, 0, true);
    host.doc->OnNewDocument("Exerciser1");
    EXPECT_EQ(host.windows.title, "Host Exerciser1");
}

// A dump of 16 bytes at 0x1000, width 4.
std::vector<std::uint8_t> Dump1000() {
    Le l = Le::Status(0);
    // After the status come the 64-bit address, the width 4, a further word and the byte count 16.
    // The count must match the data that follows, since a dump with fewer bytes is not shown.
    l.u64(0x1000).u32(4).u32(6).u32(16);
    for (int i = 0; i < 16; ++i) l.u8(static_cast<std::uint32_t>('a' + i));
    return l.b;
}

// Walks one display command through its whole life: the line sends 503, each reply prints a row,
// step commands go out in between, and an end status makes the document send 523 and wait for that
// answer too.
TEST(ExerciserDocLifecycle, DisplayNextQuitTerminate) {
    DocHarness h;
    // Connect has to leave the recorded messages and output empty; otherwise the count of one sent
    // message and the single echoed line below would not hold.
    h.Connect(0);
    ASSERT_TRUE(h.Line("d 1000"));
    ASSERT_EQ(h.frame.sent.size(), 1u);
    EXPECT_EQ(h.frame.sent[0].code, 503);
    EXPECT_EQ(h.frame.sent[0].bus, 0);
    EXPECT_EQ(h.out.Take(), Lines{"cmd:d 1000"});
    EXPECT_EQ(h.doc->GetPromptState(), (ExerciserPromptState{0, 0, 0, 0, 0, 0}));   // waiting for the reply

    h.Deliver(503, Dump1000());
    // Words are printed as little-endian values and the text column in memory order, so the bytes
    // 61 62 63 64 appear as 64636261 and as abcd.
    EXPECT_EQ(h.out.Take(), (Lines{"text:00001000: 64636261 68676665 6C6B6A69 706F6E6D abcdefghijklmnop", "text: "}));
    // The pane moves on to the address after the dump: 0x1000 + 16 bytes = 0x1010.
    EXPECT_EQ(h.pane.address, 0x1010u);
    // With the reply in, the prompts open again. The second entry stays 0 for a display, while the
    // modify command further down sets it to 1.
    EXPECT_EQ(h.doc->GetPromptState(), (ExerciserPromptState{1, 0, 1, 1, 1, 1}));

    ASSERT_TRUE(h.doc->SendStepCommand(525, ""));
    EXPECT_EQ(h.frame.sent.back().code, 525);
    EXPECT_TRUE(h.frame.sent.back().payload.empty());
    // The answer to step 525 arrives under 503, the code of the command that is running, not under
    // the step's own code.
    h.Deliver(503, Dump1000());
    ASSERT_TRUE(h.doc->SendStepCommand(527, "q"));   // the pane's Quit
    EXPECT_EQ(h.frame.sent.back().code, 527);
    // Cleared here so that the last check of the test covers just the lines printed from the end
    // status onwards.
    h.out.lines.clear();
    h.Deliver(503, Le::Status(11).b);   // the exerciser ends the display
    EXPECT_EQ(h.frame.sent.back().code, 523);
    EXPECT_EQ(h.frame.sent.back().bus, 0);
    EXPECT_EQ(h.doc->GetCurrentCommand(), 523u);
    // Sending 523 does not free the document. Until its answer arrives, 523 is itself the current
    // command and the document is not ready.
    EXPECT_FALSE(h.doc->IsReady());
    h.Deliver(523, Le::Status(0).b);
    EXPECT_TRUE(h.doc->IsReady());
    EXPECT_TRUE(h.out.lines.empty());   // no "Exerciser Ready" after a command's own end
}

// An empty line sends 523 although no command is running. Unlike the 523 that follows a finished
// command, its answer does print "Exerciser Ready".
TEST(ExerciserDocLifecycle, EmptyLineTerminatesAndReportsReady) {
    DocHarness h;
    h.Connect(1);
    ASSERT_TRUE(h.Line(""));
    ASSERT_EQ(h.frame.sent.size(), 1u);
    EXPECT_EQ(h.frame.sent[0].code, 523);
    EXPECT_EQ(h.frame.sent[0].bus, 0);   // whatever the bus
    h.Deliver(523, Le::Status(0).b);
    EXPECT_EQ(h.out.lines, Lines{"status:Exerciser Ready"});
}

TEST(ExerciserDocLifecycle, NewAddressAndValueAnswers) {
    DocHarness h;
    h.Connect(0);
    ASSERT_TRUE(h.Line("m 1000"));
    // A modify reply holds the address, the width, a success flag and the value. The flag is 1
    // here; the reply for 0x1004 below has 0 and prints "Access failed" instead of a value.
    h.Deliver(502, Le::Status(0).u64(0x1000).u32(4).u32(1).u32(0x12345678).b);
    EXPECT_EQ(h.out.lines.back(), "text:00001000: 12345678 ");
    EXPECT_EQ(h.pane.value, 0x12345678u);
    EXPECT_EQ(h.doc->GetPromptState(), (ExerciserPromptState{1, 1, 1, 1, 1, 1}));
    ASSERT_TRUE(h.doc->SendStepCommand(529, "abcd"));
    EXPECT_EQ(h.frame.sent.back().code, 529);
    // The typed text is read as hexadecimal and sent as eight little-endian bytes, so "abcd"
    // becomes 0xABCD and goes out as CD AB followed by six zeros.
    EXPECT_EQ(h.frame.sent.back().payload, (std::vector<std::uint8_t>{0xCD, 0xAB, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(h.out.lines.back(), "append: abcd");
    h.Deliver(502, Le::Status(0).u64(0x1004).u32(4).u32(0).u32(0).b);
    EXPECT_EQ(h.out.lines.back(), "error:00001004: Access failed");
    ASSERT_TRUE(h.doc->SendStepCommand(528, "zz"));   // does not convert: 0
    EXPECT_EQ(h.frame.sent.back().payload, std::vector<std::uint8_t>(8, 0));
    EXPECT_FALSE(h.doc->SendStepCommand(530, "x"));
}

// Three ways to lose the ready state: a disconnect from outside, a reset of the exerciser, and
// message 533. Each one starts from its own connected harness.
TEST(ExerciserDocLifecycle, DisconnectAndReset) {
    DocHarness h;
    h.Connect(0);
    h.doc->SetConnected(false);
    EXPECT_EQ(h.out.Take(), Lines{"error:No Exerciser"});
    EXPECT_FALSE(h.doc->IsReady());
    EXPECT_FALSE(h.Line("d 1000"));   // dropped: not connected
    EXPECT_TRUE(h.frame.sent.empty());

    DocHarness r;
    r.Connect(0);
    r.doc->ResetExerciser();
    EXPECT_EQ(r.out.lines, Lines{"status:Exerciser reset called"});
    EXPECT_EQ(r.frame.statusLog.back(), (std::pair<int, std::string>{0, "Exerciser reset called"}));
    EXPECT_FALSE(r.doc->IsReady());

    DocHarness b;
    b.Connect(0);
    EXPECT_FALSE(b.Deliver(533, Le::Status(0).b));   // passed on to the frame
    EXPECT_FALSE(b.doc->IsConnected());
}

// An error status prints its text, goes to the status log at level 2 and makes the document send
// 523. Only the log entry carries the "Exerciser: " or "Host Exerciser: " prefix; the output line
// is the same for both.
TEST(ExerciserDocErrors, StatusTextsWithPrefixesAndTheEnd) {
    const struct {
        std::uint8_t status;
        const char* text;
    } cases[] = {{1, "Master Abort"},  {2, "Target Abort"},          {3, "Verify Error"},
                 {4, "Data Parity Abort"}, {5, "Address Parity Error"}, {6, "System Error"},
                 {7, "Retry Expired"}, {8, "Target disconnect"},      {9, "Split Completion Error"},
                 {13, "Out of tags"},  {14, "Bus Error"}};
    for (bool host : {false, true}) {
        for (const auto& c : cases) {
            DocHarness h;
            h.Connect(0, 0, host);
            ASSERT_TRUE(h.Line("f 1000 1fff 12 m 1"));
            h.Deliver(504, Le::Status(c.status).b);
            EXPECT_EQ(h.out.lines.back(), std::string("error:") + c.text);
            EXPECT_EQ(h.frame.statusLog.back(),
                      (std::pair<int, std::string>{2, std::string(host ? "Host Exerciser: " : "Exerciser: ") + c.text}));
            EXPECT_EQ(h.frame.sent.back().code, 523);
        }
    }
    DocHarness h;
    h.Connect(0);
    ASSERT_TRUE(h.Line("f 1000 1fff 12 m 1"));
    // Status 16 is followed by a command index counted from zero, while the message counts from
    // one: index 2 is reported as command 3.
    h.Deliver(504, Le::Status(16).u32(2).b);
    EXPECT_EQ(h.out.lines.back(), "error:Out of DMA desriptors in command 3. This command may only be partially "
                                  "executed. Commands below will not be executed.");
    DocHarness t;
    t.Connect(0);
    ASSERT_TRUE(t.Line("f 1000 1fff 12 m 1"));
    // Status 10 brings its own text in the payload, which is printed as it stands instead of a
    // fixed message.
    t.Deliver(504, Le::Status(10).text("Command terminated!").b);
    EXPECT_EQ(t.out.lines.back(), "error:Command terminated!");
    // These statuses end the command as the errors do, with 523 sent, but print nothing.
    for (std::uint8_t quiet : {11, 15, 17}) {
        DocHarness q;
        q.Connect(0);
        ASSERT_TRUE(q.Line("f 1000 1fff 12 m 1"));
        // Removes the echo of the command line, which would otherwise make the check for empty
        // output fail.
        q.out.lines.clear();
        q.Deliver(504, Le::Status(quiet).b);
        // The conversion to int makes a failure message show the number, since a std::uint8_t is
        // streamed as a character.
        EXPECT_TRUE(q.out.lines.empty()) << int(quiet);
        EXPECT_EQ(q.frame.sent.back().code, 523);
    }
}

// Under 501, status 3 reports one mismatch and leaves the test running, whereas the same status
// under 504 ends that command as "Verify Error". The final reply has status 0 and an error count.
TEST(ExerciserDocReplies, TestMismatchesAndFinal) {
    DocHarness h;
    h.Connect(0);
    ASSERT_TRUE(h.Line("t 1000 2000 s"));
    // The payload after the address and one more word is the width, the value found and the value
    // expected. Both values take 64 bits whatever the width, and the width sets the digits
    // printed, two per byte: 8 for width 4, 2 for width 1.
    h.Deliver(501, Le::Status(3).u64(0x1000).u32(0).u32(4).u64(0).u64(1).b);
    EXPECT_EQ(h.out.lines.back(), "error:Value at  00001000 was  00000000 expected  00000001 ");
    h.Deliver(501, Le::Status(3).u64(0x1001).u32(0).u32(1).u64(0xA).u64(0xB).b);
    EXPECT_EQ(h.out.lines.back(), "error:Value at  00001001 was  0A expected  0B ");
    h.Deliver(501, Le::Status(3).u64(0x1002).u32(0).u32(2).u64(0xA).u64(0xB).b);
    EXPECT_EQ(h.out.lines.back(), "error:Value at  00001002 was  000A expected  000B ");
    h.Deliver(501, Le::Status(3).u64(0x1008).u32(0).u32(8).u64(0xA).u64(0xB).b);
    EXPECT_EQ(h.out.lines.back(), "error:Value at  00001008 was  000000000000000A expected  000000000000000B ");
    // Status 12 is an intermediate answer: 501 stays the current command and more replies may
    // follow.
    h.Deliver(501, Le::Status(12).b);
    EXPECT_EQ(h.doc->GetCurrentCommand(), 501u);
    h.Deliver(501, Le::Status(0).u32(4).b);
    EXPECT_EQ(h.out.lines.back(), "error:4 errors found in test pattern!");
    EXPECT_EQ(h.frame.sent.back().code, 523);

    DocHarness ok;
    ok.Connect(0);
    ASSERT_TRUE(ok.Line("t 1000 2000 s"));
    ok.Deliver(501, Le::Status(0).u32(0).b);
    EXPECT_EQ(ok.out.lines.back(), "status:No errors found in test pattern, OK!");
}

TEST(ExerciserDocReplies, ShortDumpShowsNothingLocalAndConfig) {
    DocHarness h;
    h.Connect(0);
    ASSERT_TRUE(h.Line("d 1000"));
    h.out.lines.clear();
    Le shortDump = Le::Status(0);
    // The count says 16 but only 15 data bytes follow. Nothing is printed, yet the reply still
    // counts as received, so the document is not left waiting.
    shortDump.u64(0x1000).u32(4).u32(6).u32(16).zeros(15);
    h.Deliver(503, shortDump.b);
    EXPECT_TRUE(h.out.lines.empty());
    EXPECT_FALSE(h.doc->IsAwaitingReply());
    // A byte count of 0 is how a dump reports that the address could not be read.
    h.Deliver(503, Le::Status(0).u64(0x2000).u32(4).u32(6).u32(0).b);
    EXPECT_EQ(h.out.lines, Lines{"error:00002000: Access failed"});

    DocHarness l;
    l.Connect(0);
    ASSERT_TRUE(l.Line("ld 10"));
    l.out.lines.clear();
    // The reply carries 0x800010 but the row shows 00000010, so the 0x800000 part is left out of
    // the printed address.
    l.Deliver(520, Le::Status(0).u32(0x800010).u32(4).u32(4).u32(0x64636261).b);
    EXPECT_EQ(l.out.lines, (Lines{"text:00000010: 64636261 abcd", "text: "}));

    DocHarness c;
    c.Connect(0);
    ASSERT_TRUE(c.Line("cd 1 2 3 4"));
    c.out.lines.clear();
    c.Deliver(571, Le::Status(0).u32(1).u32(2).u32(3).u32(4).u32(8).u32(0x30313233).u32(0x34353637).b);
    // Two of the four word columns are missing. Each is a space and eight digits wide, so 2 * 9 =
    // 18 spaces keep the text column in line.
    EXPECT_EQ(c.out.lines, (Lines{"text:01:02:3:004: 30313233 34353637" + std::string(18, ' ') + " 32107654", "text: "}));
    // The last number counts 32-bit registers, not bytes: register 4 plus 8 bytes, or two
    // registers, gives 6.
    EXPECT_EQ(c.pane.config, "1:2:3:6");
    c.Deliver(571, Le::Status(0).u32(1).u32(2).u32(3).u32(4).u32(0).b);
    EXPECT_EQ(c.out.lines.back(), "error:01:02:3:004: Access failed");
}

TEST(ExerciserDocReplies, SplitCompletionOnARead) {
    DocHarness h;
    h.Connect(1);
    ASSERT_TRUE(h.Line("m 1000"));
    h.out.lines.clear();
    // The last word is split into the printed fields: 0x5123F456 gives class 5, index 12, lower
    // address 3F and byte count 456. These details come before the name of the error, and the
    // command then ends with 523.
    h.Deliver(502, Le::Status(9).u64(0).u32(0).u32(0).u32(0x5123F456).b);
    EXPECT_EQ(h.out.lines, (Lines{"error:Message Class           :   5h - Reserved", "error:Message Index           :  12h",
                                  "error:Remaining Lower Address :  3Fh", "error:Remaining Byte Count    : 456h",
                                  "error:Split Completion Error"}));
    EXPECT_EQ(h.frame.sent.back().code, 523);
}

// One row of the state-update table: code, bus, payload bytes [from, from +
// count) into the block at to.
struct Update {
    std::uint16_t code;
    int bus;
    std::size_t from, count, to;
};

TEST(ExerciserDocReplies, StateUpdatesCopyExactlyTheirBytes) {
    // The bus decides both length and target for most codes. The row {514, 0, 4, 32, 72}, for
    // instance, says that payload bytes 4 to 35 land at offsets 72 to 103 on bus 0, while bus 2
    // takes 16 bytes to offset 150.
    const Update rows[] = {
        {512, 2, 4, 32, 338}, {512, 0, 4, 44, 294}, {512, 1, 4, 44, 294}, {514, 2, 4, 16, 150},
        {514, 0, 4, 32, 72},  {515, 2, 4, 29, 386}, {515, 0, 4, 16, 370}, {574, 2, 4, 29, 386},
        {574, 1, 4, 16, 370}, {539, 0, 4, 4, 415},  {539, 2, 4, 4, 415},  {564, 0, 4, 46, 104},
        {568, 1, 4, 120, 174},
    };
    for (const Update& r : rows) {
        DocHarness h;
        h.Connect(r.bus);
        const auto before = h.doc->StateBlock().Array();
        // The status fills the first four bytes, which is why from is 4 in every row and the
        // pattern can simply be appended.
        Le p = Le::Status(0);
        // The pattern gives neighbouring bytes different values, so a copy shifted by one is
        // noticed. In the 120-byte row it passes 0xFF at i = 96 and starts again at 0, and the
        // cast in the expected value wraps the same way.
        for (std::size_t i = 0; i < r.count; ++i) p.u8(static_cast<std::uint32_t>(0xA0 + i));
        h.Deliver(r.code, p.b);
        const auto after = h.doc->StateBlock().Array();
        // Goes over the whole block, not just the target range, so a copy that runs past either
        // end fails as well.
        for (std::size_t i = 0; i < after.size(); ++i) {
            const bool inside = i >= r.to && i < r.to + r.count;
            const std::uint8_t want = inside ? static_cast<std::uint8_t>(0xA0 + (i - r.to)) : before[i];
            ASSERT_EQ(after[i], want) << r.code << " bus " << r.bus << " offset " << i;
        }
        EXPECT_EQ(h.frame.sent.back().code, 523) << r.code;
    }
    // VME 564: two words; a time-out of 0 becomes 256.
    DocHarness v;
    v.Connect(2);
    v.Deliver(564, Le::Status(0).u32(1).u32(0).b);
    EXPECT_EQ(v.doc->StateBlock().U32(166), 1u);
    EXPECT_EQ(v.doc->StateBlock().U32(170), 256u);
    // 568 changes nothing on PCI.
    DocHarness p;
    p.Connect(0);
    const auto before = p.doc->StateBlock().Array();
    p.Deliver(568, Le::Status(0).zeros(120).b);
    EXPECT_EQ(p.doc->StateBlock().Array(), before);
}

// Feeds payloads of every length below a limit and compares the whole block each time. The first
// loop covers replies that do not update the block in parts, the second those that do.
TEST(ExerciserDocReplies, ShortPayloadsLeaveTheBlockUnchanged) {
    const std::pair<std::uint16_t, int> codes[] = {
        {512, 0}, {512, 2}, {514, 0}, {514, 2}, {515, 0}, {515, 2}, {539, 0}, {564, 0}, {564, 2}, {568, 1},
        {574, 0}, {516, 0}, {517, 0}, {518, 0}, {511, 0}, {538, 0}, {538, 2}, {509, 2}, {501, 0}, {503, 0},
        {502, 0}, {519, 0}, {520, 0}, {570, 0}, {571, 0}, {572, 0}, {565, 0}, {505, 0}, {534, 0}, {536, 0}};
    // Replies that only show or end: no length changes the block. The
    // initialisation and refresh answers: none shorter than the block.
    for (const auto& [code, bus] : codes) {
        // The limit is exclusive: 511 and 538 are tried with 0 to 422 bytes, stopping just below
        // the full block, which would rightly be copied. The other codes are tried with 0 to 129.
        const std::size_t limit = code == 511 || code == 538 ? 423 : 130;
        for (std::size_t n = 0; n < limit; ++n) {
            const bool updates = code == 512 || code == 514 || code == 515 || code == 539 || code == 564 ||
                                 code == 568 || code == 574 || code == 516 || code == 517 || code == 518;
            if (updates) break;   // below
            DocHarness h;
            h.Connect(bus);
            const auto before = h.doc->StateBlock().Array();
            std::vector<std::uint8_t> p(n, 0x5A);
            // The first byte is set to 0, the status of a normal answer, so that the length and
            // not an error status decides the outcome.
            if (!p.empty()) p[0] = 0;
            h.Deliver(code, p);
            ASSERT_EQ(h.doc->StateBlock().Array(), before) << code << " with " << n << " bytes";
        }
    }
    // Each state-update code below its needed length: no byte changes, the command ends.
    const std::pair<Update, std::size_t> needed[] = {
        {{512, 2, 4, 32, 338}, 36}, {{512, 0, 4, 44, 294}, 48}, {{514, 2, 4, 16, 150}, 20}, {{514, 0, 4, 32, 72}, 36},
        {{515, 2, 4, 29, 386}, 33}, {{515, 0, 4, 16, 370}, 20}, {{539, 0, 4, 4, 415}, 8},   {{564, 2, 4, 8, 166}, 12},
        {{564, 0, 4, 46, 104}, 50}, {{568, 1, 4, 120, 174}, 124}, {{516, 0, 0, 0, 8}, 76},  {{518, 0, 0, 0, 8}, 76},
        {{517, 0, 0, 0, 8}, 12}};
    for (const auto& [u, need] : needed) {
        for (std::size_t n = 0; n < need; ++n) {
            DocHarness h;
            h.Connect(u.bus);
            const auto before = h.doc->StateBlock().Array();
            std::vector<std::uint8_t> p(n, 0x01);
            if (!p.empty()) p[0] = 0;
            h.Deliver(u.code, p);
            ASSERT_EQ(h.doc->StateBlock().Array(), before) << u.code << " bus " << u.bus << " with " << n << " bytes";
        }
    }
}

// DMA messages can arrive while another command is running. The block and the frame's status are
// updated at once, but the output lines are held back so that they do not break into that
// command's output.
TEST(ExerciserDocReplies, DmaLinesWaitForTheCommandToEnd) {
    DocHarness h;
    h.Connect(0);
    ASSERT_TRUE(h.Line("d 1000"));
    h.out.lines.clear();
    // Builds a 518 message of exactly 76 bytes, the shortest one accepted. In the states used here
    // 0 is running, 1 is waiting for a trigger, 2 is no longer active and 4 is failed.
    auto dma = [](std::uint32_t channel, std::uint32_t state) {
        return Le::Status(0).zeros(64).u32(channel).u32(state).b;
    };
    h.Deliver(518, dma(1, 0));
    h.Deliver(518, dma(2, 1));
    EXPECT_TRUE(h.out.lines.empty());
    EXPECT_EQ(h.frame.currentStatus, (Lines{"3/0 DMA 1 running", "3/0 DMA 2 waiting for trigger"}));
    EXPECT_EQ(h.frame.statusLog.back(), (std::pair<int, std::string>{0, "DMA 2 waiting for trigger"}));
    h.Deliver(503, Le::Status(11).b);
    // The held lines appear in order of arrival as soon as the end status is handled, before 523
    // has been answered.
    EXPECT_EQ(h.out.lines, (Lines{"text:DMA 1 running", "text:DMA 2 waiting for trigger"}));
    h.Deliver(523, Le::Status(0).b);
    EXPECT_TRUE(h.doc->IsReady());
    EXPECT_FALSE(h.doc->IsIdle());   // a channel runs
    // Ready and idle are separate: ready needs no command in progress, idle also needs the
    // channels to have stopped. Channel 1 stops with state 2 and channel 2 with state 4, and a
    // failed channel counts as stopped.
    h.Deliver(518, dma(1, 2));
    h.Deliver(518, dma(2, 4));
    EXPECT_EQ(h.out.lines.back(), "text:DMA 2 failed");
    EXPECT_TRUE(h.doc->IsIdle());

    DocHarness host;
    host.Connect(0, 0, true);
    host.Deliver(518, dma(1, 0));
    EXPECT_EQ(host.doc->StateBlock().DmaState(1), 2u);   // ignored entirely
    EXPECT_TRUE(host.out.lines.empty());
}

// The answer to 538 is a whole block like the one for 511, but it prints a report rather than the
// ready line. The document is ready straight after it, without an answer to 523.
TEST(ExerciserDocReplies, RefreshWritesTheStatusReport) {
    DocHarness h;
    h.Connect(2);
    ASSERT_TRUE(h.Line("refresh"));
    EXPECT_EQ(h.frame.sent.back().code, 538);
    h.out.lines.clear();
    auto block = InitBlock(2, 1);
    h.Deliver(538, block);
    ASSERT_FALSE(h.out.lines.empty());
    EXPECT_EQ(h.out.lines.front(), "text:DMA:");
    EXPECT_EQ(h.out.lines.back(), "text: Required on Test and Compare: Off");
    EXPECT_TRUE(h.doc->IsReady());
}

TEST(ExerciserDocReplies, IntackAndPort) {
    DocHarness h;
    h.Connect(2);
    Le p = Le::Status(0);
    // The payload holds seven acknowledge words, seven bus error words and seven vector bytes, for
    // levels 1 to 7. Level 2 is acknowledged with vector 0x42, level 5 is acknowledged with an
    // error, and the remaining levels print nothing.
    for (int l = 1; l <= 7; ++l) p.u32(l == 2 || l == 5);
    for (int l = 1; l <= 7; ++l) p.u32(l == 5);
    for (int l = 1; l <= 7; ++l) p.u8(static_cast<std::uint32_t>(0x40 + l));
    // Guards the layout built above: 4 status bytes + 7 * 4 + 7 * 4 + 7 = 67.
    ASSERT_EQ(p.b.size(), 67u);
    h.Deliver(509, p.b);
    EXPECT_EQ(h.out.lines, (Lines{"text:Interrupt acknowledged on level 2 with vector 0x42 returned.",
                                  "error:Interrupt acknowledged on level 5 returned width Bus Error."}));
    EXPECT_EQ(h.frame.statusLog.back().second, "Exerciser: Interrupt acknowledged on level 5 returned width Bus Error.");
    h.out.lines.clear();
    h.Deliver(565, Le::Status(0).u32(0).u32(3).u32(7).b);
    EXPECT_EQ(h.out.lines, Lines{"text:Port 3: 7"});
}

// A false result means the document did not handle the message and leaves it to the frame. 600
// comes with an empty payload, so the code has to be judged without reading a status.
TEST(ExerciserDocReplies, UnknownCodesGoToTheFrame) {
    DocHarness h;
    h.Connect(0);
    EXPECT_FALSE(h.Deliver(530, Le::Status(0).b));
    EXPECT_FALSE(h.Deliver(600, {}));
}

} // namespace

namespace {

// A command list sends a single message, 551, and may answer more than once. Status 12 keeps it
// running with Quit on offer; status 0 ends it and starts the usual exchange of 523.
TEST(ExerciserDocCommandList, IntermediateThenFinalAnswer) {
    exertest::DocHarness h;
    h.Connect(0);
    // mkdtemp writes the name it chose over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/qb-exer-rcl-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/l.rcl";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("PCI COMMAND LIST\nVERSION 1\n1\n1\n0\n1 2 3 4 5 6 7 8 9\n", f);
        // Closing flushes the text to disk, which must happen before the rcl line below makes the
        // document read the file.
        std::fclose(f);
    }
    ASSERT_TRUE(h.Line("rcl 4 " + path));
    ASSERT_EQ(h.frame.sent.back().code, 551);
    EXPECT_EQ(h.frame.sent.back().payload.size(), 60u);
    EXPECT_EQ(exertest::RdU32(h.frame.sent.back().payload, 4), 4u);   // the repeat count of the line
    h.Deliver(551, exertest::Le::Status(12).b);
    EXPECT_EQ(h.doc->GetCurrentCommand(), 551u);
    EXPECT_EQ(h.doc->GetPromptState().quit, 1u);
    // Still one message: the intermediate answer must not trigger 523, which would end the list
    // early.
    EXPECT_EQ(h.frame.sent.size(), 1u);
    h.Deliver(551, exertest::Le::Status(0).b);
    EXPECT_EQ(h.frame.sent.back().code, 523);
    h.Deliver(523, exertest::Le::Status(0).b);
    EXPECT_TRUE(h.doc->IsReady());
    // The file goes first because rmdir removes only an empty directory.
    std::remove(path.c_str());
    ::rmdir(tmpl);
}

} // namespace
