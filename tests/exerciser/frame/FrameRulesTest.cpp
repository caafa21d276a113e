// The exerciser frame's enable table and the lines of its commands and
// dialogs, written out by hand from the command table.
#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ExerciserFrameRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exer::ExerciserFrameState;

// Turns a string of flag letters into a state. Frame and document are set in every case, so ""
// means an open window with a document and nothing more, and "rR" adds ready and recording. An
// unknown letter is ignored, so a mistyped one silently leaves its flag off.
ExerciserFrameState State(const std::string& flags) {
    ExerciserFrameState s;
    s.frame = s.document = true;
    for (char c : flags) {
        switch (c) {
        case 'r': s.ready = true; break;
        case 'R': s.recording = true; break;
        case 'L': s.loaded = true; break;
        case 'X': s.running = true; break;
        case 'V': s.verifying = true; break;
        case 'H': s.host = true; break;
        case 'D': s.dmaActive = true; break;
        default: break;
        }
    }
    return s;
}

// One expectation: a command number, the letters handed to State, and whether the command is
// enabled there.
struct Row {
    unsigned id;
    const char* state;
    bool enabled;
};

TEST(ExerciserFrameRules, EnableTableOverTheStates) {
    // Most commands appear with a state that enables them and with others that differ by a flag or
    // so, which isolates the deciding flag. Command 34063, for example, is on with "r" and off
    // once R, X or V joins it or r is missing. Plain numbers rather than the named constants also
    // pin the ids themselves.
    const Row rows[] = {
        {34062, "r", true},   {34062, "", false},    {34194, "r", true},    {34194, "X", false},
        {34059, "r", true},   {34059, "", false},
        {34063, "r", true},   {34063, "rR", false},  {34063, "rX", false},  {34063, "rV", false}, {34063, "", false},
        {34181, "r", true},   {34181, "rR", false},  {34181, "rV", false},
        // Inserts and Stop Recording only while recording, also with a script loaded.
        {34064, "rL", false}, {34064, "rR", true},   {34064, "R", false},
        {34065, "rL", false}, {34065, "rR", true},   {34066, "rL", false},  {34066, "rR", true},
        {34067, "rL", false}, {34067, "rR", true},   {34068, "rL", false},  {34068, "rR", true},
        {34069, "rL", false}, {34069, "rR", true},
        {34182, "rL", true},  {34182, "r", false},   {34182, "rLR", false}, {34182, "rLX", false}, {34182, "rLV", false},
        {34183, "rL", true},  {34183, "rLR", false}, {34183, "LX", false},  {34183, "rLV", false},
        {34184, "X", true},   {34184, "rL", false},
        {34185, "rL", true},  {34185, "rLV", false}, {34185, "r", false},   {34185, "L", false},
        {34079, "", true},    {34175, "", true},     {34180, "", true},
        {34174, "D", true},   {34174, "", false},    {34174, "HD", false},
        {34333, "Hr", true},  {34333, "r", false},   {34333, "H", false},
        {34058, "", true},    {34060, "", true},     {34190, "", true},     {34061, "", true},    {34061, "H", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(exer::IsFrameCommandEnabled(r.id, State(r.state)), r.enabled) << r.id << " in '" << r.state << "'";
}

TEST(ExerciserFrameRules, WindowCommandsNeedAFrame) {
    // A default state has no frame. Commands such as 34058, which the table above enables with no
    // flags at all, must be off here.
    ExerciserFrameState none;
    for (unsigned id : {34058u, 34060u, 34061u, 34190u, 34070u})
        EXPECT_FALSE(exer::IsMainFrameWindowCommandEnabled(id, none)) << id;
}

TEST(ExerciserFrameRules, Lines) {
    EXPECT_EQ(exer::RunLine(0, 0), "run 0 0");
    EXPECT_EQ(exer::RunLine(1, 0), "run 1 0");
    // The largest 32-bit unsigned value, which would print as -1 if it passed through a signed
    // type.
    EXPECT_EQ(exer::LoopLine(4294967295u), "loop 4294967295");
    EXPECT_EQ(exer::WaitLine(250), "wait 250");
    EXPECT_EQ(exer::CommentLine("hello"), "# hello");
    // Each flag adds its own channel number, so the second alone gives "2" and neither gives the
    // bare command.
    EXPECT_EQ(exer::DmaAbortLine(true, true), "dma_abort 1 2");
    EXPECT_EQ(exer::DmaAbortLine(false, false), "dma_abort");
    EXPECT_EQ(exer::DmaAbortLine(false, true), "dma_abort 2");
    // A third value of "0" is left out when the flag is off. With the flag on it has to be
    // written, because the final 1 is recognised by its position.
    EXPECT_EQ(exer::RetrainLine("1", "2", "0", false), "retrain 1 2");
    EXPECT_EQ(exer::RetrainLine("1", "2", "0", true), "retrain 1 2 0 1");
    EXPECT_EQ(exer::RetrainLine("1", "2", "3", false), "retrain 1 2 3");
}

TEST(ExerciserFrameRules, DialogChecks) {
    EXPECT_TRUE(exer::IsCommentAccepted(std::string(100, 'c')));
    EXPECT_FALSE(exer::IsCommentAccepted(std::string(101, 'c')));
    // The two bytes C3 A4 are one UTF-8 character, so this text has 101 bytes but 100 characters
    // and still meets the limit.
    EXPECT_TRUE(exer::IsCommentAccepted("\xC3\xA4" + std::string(99, 'c')));   // characters, not bytes
    // Zero is a valid entry and must stay distinct from the empty result that marks a failed
    // parse.
    EXPECT_EQ(exer::ParseDialogNumber("0"), 0u);
    EXPECT_EQ(exer::ParseDialogNumber("4294967295"), 4294967295u);
    // One past the 32-bit maximum has to be rejected, not wrapped round to 0.
    EXPECT_FALSE(exer::ParseDialogNumber("4294967296"));
    EXPECT_FALSE(exer::ParseDialogNumber("abc"));
    EXPECT_FALSE(exer::ParseDialogNumber(""));
    EXPECT_FALSE(exer::ParseDialogNumber("-1"));
    EXPECT_FALSE(exer::ParseDialogNumber("1 2"));
}

} // namespace
