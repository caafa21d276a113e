// The golden table of the exerciser command language: per row the command
// set, script state, local memory and line, and the code with its payload
// (written field by field from the command descriptions) or the exact text.
#include "ExerciserTestSupport.h"

#include "exerciser/ExerciserCmdParser.h"

#include <gtest/gtest.h>

#include <string>

using exertest::CFakeDocument;
using exertest::CFakeFileSystem;
using exertest::EncodeFields;
using exertest::ExpectedPayloadLength;
using exertest::ScriptState;

namespace {

enum class Set { Pci, Pcix, E2, Host, HostX, Vme, Undefined, Bad };
constexpr std::uint32_t kDef = 0xFFFFFFFF;   // the default local memory
constexpr std::uint32_t kFail = 0;

struct Row {
    Set set;
    ScriptState state;
    std::uint32_t local;   // host: the memory target size of the state block
    int block;             // 0 zero block, 1 the option values below
    const char* line;
    std::uint32_t code;    // kFail: the parse fails
    const char* expect;    // payload fields, or the error text
};

constexpr ScriptState N = ScriptState::None, Ld = ScriptState::Loaded, Rec = ScriptState::Recording,
                      Run = ScriptState::Running, Ver = ScriptState::Verifying;

// Option values of block 1.
void FillOptionBlock(CFakeDocument& doc) {
    doc.PutU32(72, 0x20);   // latency timer
    doc.PutU32(76, 1);      // SERR
    doc.PutU32(80, 0);      // parity
    doc.PutU32(84, 2);      // bus width
    doc.PutU32(88, 1);      // ignore initial latency
    doc.PutU32(96, 0);      // split response
    doc.PutU32(100, 7);     // master retry
    doc.PutU32(104, 0);     // retry enable
    doc.PutU32(108, 5);     // retry delay
    doc.block[112] = 4;     // decode speed C
    doc.block[113] = 7;     // wait states
    doc.PutU32(114, 2);     // target termination TAbort
    doc.PutU32(118, 1);     // split completion error on
    doc.PutU32(122, 0x3c);  // its value
    doc.PutU32(126, 9);     // disconnect on next ADB delay
    doc.PutU32(130, 2);     // PAR 1
    doc.PutU32(134, 1);     // PAR64 0
    doc.PutU32(138, 1);     // PERR
    doc.PutU32(142, 0);     // SERR assert
    doc.PutU32(150, 2);     // VME bus level
    doc.PutU32(154, 2);     // BBSY ROC
    doc.PutU32(158, 4);     // ULTRAFAST
    doc.PutU32(162, 1);     // fairness
    doc.PutU32(166, 1);     // priority
    doc.PutU32(170, 0x40);  // time-out
}

const std::string k301(301, 'r');
const std::string kLongName(260, 'n');

const Row kRows[] = {
    // ---- core
    {Set::Pci, N, kDef, 0, "", 523, ""},
    {Set::Pci, N, kDef, 0, "   \t ", 523, ""},
    {Set::Pci, N, kDef, 0, "D", kFail, "Wrong command!"},
    {Set::Pci, N, kDef, 0, "zz", kFail, "Wrong command!"},
    {Set::Pci, N, kDef, 0, "d  1000", 503, "q1000 d4 d4 d6 d100"},
    {Set::Pci, N, kDef, 0, "  d 1000  ", 503, "q1000 d4 d4 d6 d100"},
    {Set::Pci, N, kDef, 0, "d 1000  m", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "d 0001000", 503, "q1000 d4 d4 d6 d100"},
    {Set::Pci, N, kDef, 0, "d 0", 503, "q0 d4 d4 d6 d100"},
    {Set::Pci, N, kDef, 0, "d 000", 503, "q0 d4 d4 d6 d100"},
    {Set::Pci, N, kDef, 0, "d 0x1000", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "d 1000,m", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "d 1000m", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "d 1000 m -1", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 +4", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 4x", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "d ABCDEF", 503, "qabcdec d4 d4 d6 d100"},
    {Set::Pci, N, kDef, 0, "d 11112222333344445", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 4 r 1010 5", kFail, "Too many parameters!"},
    {Set::Pci, N, kDef, 0, "d", kFail, "Too few parameters!"},
    {Set::Undefined, N, kDef, 0, "d 1000", kFail, "Undefined Target Bus Type!"},
    {Set::Bad, N, kDef, 0, "d 1000", kFail, "Illegal bus type"},
    // continue answers: in a running or verified script only
    {Set::Pci, Run, kDef, 0, "n", 525, ""},
    {Set::Pci, Run, kDef, 0, "N", 525, ""},
    {Set::Pci, Run, kDef, 0, "/", 525, ""},
    {Set::Pci, Run, kDef, 0, "p", 526, ""},
    {Set::Pci, Run, kDef, 0, "s", 524, ""},
    {Set::Pci, Run, kDef, 0, "q", 527, ""},
    {Set::Pci, Run, kDef, 0, ".", 527, ""},
    {Set::Pci, Run, kDef, 0, "1000/", 528, "q1000"},
    {Set::Pci, Run, kDef, 0, "ff", 529, "qff"},
    {Set::Pci, Run, kDef, 0, "d", 529, "qd"},
    {Set::Pci, Ver, kDef, 0, "n", 525, ""},
    {Set::Pci, Ver, kDef, 0, "ffffffffffffffff/", 528, "qffffffffffffffff"},
    {Set::Pci, Run, kDef, 0, "11112222333344445/", kFail, "Illegal address!"},
    {Set::Pci, Run, kDef, 0, "11112222333344445", kFail, "Bad data value!"},
    {Set::Pci, Run, kDef, 0, "g/", kFail, "Wrong command!"},
    {Set::Pci, Run, kDef, 0, "xyz", kFail, "Wrong command!"},
    {Set::Pci, Run, kDef, 0, "n 1", kFail, "Wrong command!"},
    // a line that is no continue answer keeps its command's own message
    {Set::Pci, Run, kDef, 0, "intexe", kFail, "Too few parameters!"},
    {Set::Pci, Ver, kDef, 0, "run", kFail, "Illegal command in script!"},
    {Set::Pci, Rec, kDef, 0, "n", kFail, "Wrong command!"},
    {Set::Pci, N, kDef, 0, "n", kFail, "Wrong command!"},
    {Set::Pci, N, kDef, 0, "q", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "ff", kFail, "Wrong command!"},
    {Set::Pci, N, kDef, 0, "1000/", kFail, "Wrong command!"},
    // help always succeeds without payload
    {Set::Pci, N, kDef, 0, "help", 540, ""},
    {Set::Pci, N, kDef, 0, "h d", 540, ""},
    {Set::Pci, N, kDef, 0, "? zz", 540, ""},
    // script words
    {Set::Pci, N, kDef, 0, "rec_stop", kFail, "Illegal command, script recording is not started!"},
    {Set::Pci, Rec, kDef, 0, "rec_stop", 542, ""},
    {Set::Pci, Run, kDef, 0, "rec_stop", kFail, "Illegal command in script!"},
    {Set::Pci, Ver, kDef, 0, "rec_stop", kFail, "Illegal command in script!"},
    {Set::Pci, N, kDef, 0, "wait 100", kFail, "Command only valid in script!"},
    {Set::Pci, Ld, kDef, 0, "wait 100", kFail, "Command only valid in script!"},
    {Set::Pci, Rec, kDef, 0, "wait 100", 545, "d64"},
    {Set::Pci, Run, kDef, 0, "wait 100", 545, "d64"},
    {Set::Pci, Rec, kDef, 0, "wait", kFail, "Too few parameters!"},
    {Set::Pci, Rec, kDef, 0, "wait 1 2", kFail, "Too many parameters!"},
    {Set::Pci, Ver, kDef, 0, "loop 3", 547, "d3"},
    {Set::Pci, Rec, kDef, 0, "pause", 546, ""},
    {Set::Pci, Rec, kDef, 0, "end", 548, ""},
    {Set::Pci, N, kDef, 0, "end", kFail, "Command only valid in script!"},
    {Set::Pci, N, kDef, 0, "show", 549, ""},
    {Set::Pci, Run, kDef, 0, "show", 549, ""},
    {Set::Pci, N, kDef, 0, "rec_start", 541, "s260:;"},
    {Set::Pci, N, kDef, 0, "rec_start out 01.scr", 541, "s260:out 01.scr;"},
    {Set::Pci, Rec, kDef, 0, "rec_start", kFail, "Illegal command in script!"},
    {Set::Pci, N, kDef, 0, "dls", 544, "s260:;"},
    {Set::Pci, N, kDef, 0, "dls present.scr", 544, "s260:present.scr;"},
    {Set::Pci, N, kDef, 0, "dls missing.scr", kFail, "File does not exist!"},
    {Set::Pci, Run, kDef, 0, "dls present.scr", kFail, "Illegal command in script!"},
    {Set::Pci, N, kDef, 0, "run", kFail, "Command only legal if a script is previously loaded!"},
    {Set::Pci, Ld, kDef, 0, "run", 543, "d1 d0"},
    {Set::Pci, Ld, kDef, 0, "run 0 1", 543, "d0 d1"},
    {Set::Pci, Ld, kDef, 0, "run 1 2", kFail, "Silent mode disable/enable must have value 0 or 1."},
    {Set::Pci, Run, kDef, 0, "run", kFail, "Illegal command in script!"},
    {Set::Pci, Rec, kDef, 0, "# take 007", 550, "s301: take 007;"},
    {Set::Pci, Run, kDef, 0, "#first note", 550, "s301:first note;"},
    {Set::Pci, Ver, kDef, 0, "#alone", 550, "s301:alone;"},
    {Set::Pci, N, kDef, 0, "# note", kFail, "Command only valid in script!"},
    // ---- memory and configuration commands, PCI
    {Set::Pci, N, kDef, 0, "d 1000", 503, "hex:0010000000000000 04000000 04000000 06000000 00010000"},
    {Set::Pci, N, kDef, 0, "d 1002 m 4 4 r 1010", 503, "q1000 d4 d4 d6 d14"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 4 r 20000", kFail, "End address to big, max. start adress + 0xFFFF!"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 4 r 10ffc", 503, "q1000 d4 d4 d6 d10000"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 4 r ff0", kFail, "End address must be higher or equal to the Start address!"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 4 r 1000", 503, "q1000 d4 d4 d6 d4"},
    {Set::Pci, N, kDef, 0, "d 1001 m 1 4 r 1001", 503, "q1001 d1 d4 d6 d1"},
    {Set::Pci, N, kDef, 0, "d 1003 m 2", 503, "q1002 d2 d4 d6 d100"},
    {Set::Pci, N, kDef, 0, "d 1007 m 8", 503, "q1000 d8 d4 d6 d100"},
    {Set::Pci, N, kDef, 0, "d 1000 c 2", kFail, "Datasize 2 is not allowed when accessing Config space"},
    {Set::Pci, N, kDef, 0, "d 1002 c", 503, "q1002 d4 d4 da d100"},
    {Set::Pci, N, kDef, 0, "d 1000 i", 503, "q1000 d4 d4 d2 d100"},
    {Set::Pci, N, kDef, 0, "d 1000 k", kFail, "Invalid address space"},
    {Set::Pci, N, kDef, 0, "d 1000 m 3", kFail, "Wrong data size"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 4 rb", kFail, "Invalid read command rb"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 4 rl", 503, "q1000 d4 d4 de d100"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 4 rm", 503, "q1000 d4 d4 dc d100"},
    {Set::Pci, N, kDef, 0, "d 1000 i 4 4 rl", kFail, "Invalid read command rl"},
    {Set::Pci, N, kDef, 0, "d 1000 m 4 5000", 503, "q1000 d4 d1388 d6 d100"},
    {Set::Pcix, N, kDef, 0, "d 1000 m 8", kFail, "Datasize 8 is not allowed in DWORD commands!"},
    {Set::Pcix, N, kDef, 0, "d 1000 m 4 5000 rb", 503, "q1000 d4 d0 de d100"},
    {Set::Pcix, N, kDef, 0, "d 1000 m 4 4 rb", 503, "q1000 d4 d4 de d100"},
    {Set::Pcix, N, kDef, 0, "d 1000 m 4 4 ra", 503, "q1000 d4 d4 d8 d100"},
    {Set::Pcix, N, kDef, 0, "d 1000 m 4 16", 503, "q1000 d4 d4 d6 d100"},
    {Set::Pcix, N, kDef, 0, "d 1000 m 8 4095 rb", 503, "q1000 d8 dfff de d100"},
    {Set::Pcix, N, kDef, 0, "d 1000 m 4 4 rl", kFail, "Invalid read command rl"},
    {Set::E2, N, kDef, 0, "d 1002 m 4 4 rb 1010", 503, "q1002 d4 d4 de df"},
    {Set::E2, N, kDef, 0, "d 1002 m 4 4 r 1010", 503, "q1000 d4 d4 d6 d14"},
    {Set::Host, N, kDef, 0, "d 1000 c", kFail, "Invalid address space"},
    {Set::Host, N, kDef, 0, "d 1000 m 4 1010", 503, "q1000 d4 d4 d6 d14"},
    {Set::Host, N, kDef, 0, "d 1000 m 4 4 r", kFail, "Too many parameters!"},
    {Set::HostX, N, kDef, 0, "d 1000 m 8", kFail, "Datasize 8 is not allowed in DWORD commands!"},
    {Set::Pci, N, kDef, 0, "cd 0 0 0 3ff", kFail, "Start register number too big (maximum 0x3F)"},
    {Set::Host, N, kDef, 0, "cd 0 0 0 3ff", 571, "d0 d0 d0 d3ff d3ff"},
    {Set::Host, N, kDef, 0, "cd 1 2 3 10", 571, "d1 d2 d3 d10 d4f"},
    {Set::Host, N, kDef, 0, "cd 0 0 0 400", kFail, "Start register number too big (maximum 0x3FF)"},
    {Set::Host, N, kDef, 0, "cd 0 0 0 0 400", kFail, "End register number too big (maximum 0x3FF)"},
    {Set::Pci, N, kDef, 0, "cd 0 0", 571, "d0 d0 d0 d0 d3f"},
    {Set::Pci, N, kDef, 0, "cd ff 1f 7 10", 571, "dff d1f d7 d10 d3f"},
    {Set::Pci, N, kDef, 0, "cd 0 0 0 20 10", 571, "d0 d0 d0 d20 d10"},
    {Set::Pci, N, kDef, 0, "cd 0 0 0 0 40", kFail, "End register number too big (maximum 0x3F)"},
    {Set::Pci, N, kDef, 0, "cd 100 0", kFail, "Bus number too big (maximum 0xFF)"},
    {Set::Pci, N, kDef, 0, "cd 0 20", kFail, "Device number too big (maximum 0x1F)"},
    {Set::Pci, N, kDef, 0, "cd 0 1f 8", kFail, "Function number too big (maximum 0x7)"},
    {Set::Pci, N, kDef, 0, "cd 0", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "cm 1 2 3 4", 570, "d1 d2 d3 d4"},
    {Set::Pci, N, kDef, 0, "cw 1 2", 572, "d1 d2 d0 d0"},
    {Set::Pci, N, kDef, 0, "cm 0 0 0 40", kFail, "Register number too big (maximum 0x3F)"},
    {Set::Host, N, kDef, 0, "cw 0 0 0 3ff", 572, "d0 d0 d0 d3ff"},
    {Set::Host, N, kDef, 0, "cw 0 0 0 400", kFail, "Register number too big (maximum 0x3FF)"},
    {Set::Pci, N, kDef, 0, "m 1000", 502, "q1000 d4 d6 d7"},
    {Set::Pci, N, kDef, 0, "m 1000 c 4 r w", 502, "q1000 d4 da db"},
    {Set::Pci, N, kDef, 0, "m 1000 c 1", kFail, "Datasize 1 is not allowed when accessing Config space"},
    {Set::Pci, N, kDef, 0, "m 1000 m 4 r wi", 502, "q1000 d4 d6 df"},
    {Set::Pcix, N, kDef, 0, "m 1000 m 4 ra wa", 502, "q1000 d4 d8 d9"},
    {Set::Pcix, N, kDef, 0, "m 1000 m 4 rb wb", 502, "q1000 d4 de df"},
    {Set::Pci, N, kDef, 0, "m 1000 m 4 r xx", kFail, "Invalid write command xx"},
    {Set::Host, N, kDef, 0, "m 1000 i 2", 502, "q1000 d2 d2 d3"},
    {Set::Host, N, kDef, 0, "m 1000 m 4 r", kFail, "Too many parameters!"},
    {Set::Pci, N, kDef, 0, "w 1000", 505, "q1000 d7 d4 d4"},
    {Set::Pci, N, kDef, 0, "w 1000 i 2 8 w", 505, "q1000 d3 d2 d8"},
    {Set::Pci, N, kDef, 0, "w 1000 m 5", kFail, "Wrong data size"},
    {Set::Pci, N, kDef, 0, "w 1000 i 4 4 wi", kFail, "Invalid write command wi"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff 123 m 1", kFail, "Data value too long, must match data size!"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff 12 m 1", 504, "q1000 q1fff d7 d1 d4 d4 q12"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff s", 504, "q1000 q1fff d7 d4 d4 d2 q1000"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff zz", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff lo", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff xyz", kFail, "Bad data value, must be a hex number!"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff 123456789 m 4", kFail, "Data value too long, must match data size!"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff 12345678 m 4", 504, "q1000 q1fff d7 d4 d4 d4 q12345678"},
    {Set::Pci, N, kDef, 0, "f 2000 1000 o", kFail, "End address must be higher or equal to the Start address!"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff l m 4 4 w 7ffff0", kFail,
     "Local end address exceeds local memory area (0x0 - 0x7FFFFF)"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff l m 4 4 w 800001", kFail,
     "Local address exceeds local memory area (0x0 - 0x7FFFFF)"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff l m 4 4 w 100", 504, "q1000 q1fff d7 d4 d4 d5 q100"},
    {Set::Host, Ver, 0x10000, 0, "f 1000 1fff l m 4 ffff0", 504, "q1000 q1fff d7 d4 d4 d5 qfff0"},
    {Set::Host, N, 0x10000, 0, "f 1000 1fff l m 4 ffff0", kFail,
     "Local address exceeds local memory area (0x0 - 0xFFFF)"},
    {Set::Pci, N, kDef, 0, "f 1000 1fff 1 c", 504, "q1000 q1fff db d4 d4 d4 q1"},
    {Set::Pcix, N, kDef, 0, "f 1000 1fff 1 m 4 5000 wb", 504, "q1000 q1fff df d4 d0 d4 q1"},
    {Set::Pci, N, kDef, 0, "t 1000 2000 s", 501, "q1000 q2000 d7 d6 d4 d4 d2 q1000 d1 d0"},
    {Set::Pci, N, kDef, 0, "t 1000 2000 o 0", 501, "q1000 q2000 d7 d6 d4 d4 d0 q0 d0 d0"},
    {Set::Pci, N, kDef, 0, "t 1000 2000 r 5 i 2 8 r w", 501, "q1000 q2000 d3 d2 d8 d2 d3 q0 d5 d0"},
    {Set::Pcix, N, kDef, 0, "t 1000 2000 z 1 m 8", kFail, "Datasize 8 is not allowed in DWORD commands!"},
    {Set::Pci, N, kDef, 0, "c 0 ff", 506, "q0 qff d6 d4 d4 d0 q0 d1"},
    {Set::Pci, N, kDef, 0, "c 0 ff abcd 2 m 2", 506, "q0 qff d6 d2 d4 d4 qabcd d2"},
    {Set::Pci, N, kDef, 0, "q 1000 2000 1 m 4 4 w", 507, "q1000 q2000 d7 d4 d4 d0 q0 d1"},
    {Set::Pci, N, kDef, 0, "q 1000 2000 1 m 4 4 xy", kFail, "Invalid write command xy"},
    {Set::Pci, N, kDef, 0, "q 1000 2000 1 k", kFail, "Invalid address space"},
    {Set::Pcix, N, kDef, 0, "q 1000 2000 1 m 4 5000 w", 507, "q1000 q2000 d7 d4 d1388 d0 q0 d1"},
    {Set::Pcix, N, kDef, 0, "q 1000 2000 1 m 4 5000 r", 507, "q1000 q2000 d6 d4 d0 d0 q0 d1"},
    {Set::Pcix, N, kDef, 0, "q 1000 2000 1 m 8", 507, "q1000 q2000 d6 d8 d4 d0 q0 d1"},
    {Set::Pci, N, kDef, 0, "x 1000 2000", 508, "q1000 q2000 d6 d7 d4 d0 q0 d1"},
    {Set::Pci, N, kDef, 0, "x 1000 2000 123456789abcdef0", 508, "q1000 q2000 d6 d7 d4 d4 q123456789abcdef0 d1"},
    {Set::Pci, N, kDef, 0, "x 1000 2000 123456789abcdef01", kFail, "Data value too long, must match data size!"},
    {Set::Host, N, kDef, 0, "x 1000 2000 r 3", 508, "q1000 q2000 d6 d7 d4 d3 q0 d3"},
    // memory file commands
    {Set::Pci, N, kDef, 0, "ls 0 fc", 536, "q0 qfc s260:; dd d3ffffe d0"},
    {Set::Pci, N, kDef, 0, "ls 00 0fc", 536, "q0 qfc s260:; dd d3ffffe d0"},
    {Set::Pci, N, kDef, 0, "ls 2 fc", kFail, "Start address must be DWORD aligned!"},
    {Set::Pci, N, kDef, 0, "ls 0 ff", kFail, "End address must DWORD aligned!"},
    {Set::Pci, N, kDef, 0, "ls 10 0", kFail, "End address must be higher or equal to the Start address!"},
    {Set::Pci, N, kDef, 0, "ls 0 800000", kFail, "End address outside Local User Memory Area!"},
    {Set::Pci, N, kDef, 0, "ls 800000 800010", kFail, "Start address outside Local User Memory Area!"},
    {Set::Pci, N, kDef, 0, "ls 0 fc my file.drd", 536, "q0 qfc s260:my file.drd; dd d3ffffe d0"},
    {Set::Pci, N, kDef, 0, "l 0 fc names.drd", kFail, "File does not exist!"},
    {Set::Pci, N, kDef, 0, "l 0 fc present.drd", 535, "q0 qfc s260:present.drd; dd d3ffffe d0"},
    {Set::Pci, N, kDef, 0, "ll 0 fc 0abc.drd", 537, "q0 qfc s260:0abc.drd; dd d3ffffe d0"},
    {Set::Pci, N, kDef, 0, "s 100000000 100000ffc", 534, "q100000000 q100000ffc s260:; dd d3ffffe d0"},
    {Set::Pci, N, kDef, 0, "s 0", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "s", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "s x 10", kFail, "Illegal start address, must be a hex number!"},
    {Set::Pci, N, kDef, 0, "s 0 1x", kFail, "Illegal end address, must be a hex number!"},
    {Set::Pci, N, kDef, 0, "s 11112222333344445 0", kFail, "Illegal start address!"},
    {Set::Pci, N, kDef, 0, "s 0 11112222333344445", kFail, "Illegal end address!"},
    {Set::Host, N, 0, 0, "ls 0 fc", kFail, "No local memory is allocated!"},
    {Set::Host, Ver, 0, 0, "ls 0 fc", 536, "q0 qfc s260:; dd d3ffffe d0"},
    {Set::Host, N, 0, 0, "s 0 fc", 534, "q0 qfc s260:; dd d3ffffe d0"},
    // ---- DMA, local memory, interrupt, target, options, script payloads
    {Set::Pci, N, kDef, 0, "dma 1 0 100000 100", 516, "d1 q0 q100000 d100 d4 d0 d1 d0 d6 d7 d1 d1 d0"},
    {Set::Pci, N, kDef, 0, "dma 3 0 0 100", kFail, "Wrong channel number : 3."},
    {Set::Pci, N, kDef, 0, "dma 1 0 0 2", kFail, "Illegal transfer size 2!"},
    {Set::Pci, N, kDef, 0, "dma 1 0 0 100 2", kFail, "Illegal DataSize 2!"},
    {Set::Pci, N, kDef, 0, "dma 1 0 0 100 3", kFail, "Wrong data size"},
    {Set::Pci, N, kDef, 0, "dma 1 0 0 100 4 xx", kFail, "Invalid direction  xx."},
    {Set::Pci, N, kDef, 0, "dma 1 0 7ff000 2000 4 pl", kFail, "Local memory out of range with given PCI memory area!"},
    {Set::Pci, N, kDef, 0, "dma 1 0 7ff000 1000 4 pl 1 0 r w 1 0", kFail,
     "Address increment for local address must be enabled!"},
    {Set::Pci, N, kDef, 0, "dma 1 0 7ff000 1000 4 pl", 516, "d1 q0 q7ff000 d1000 d4 d1 d1 d0 d6 d0 d1 d1 d0"},
    {Set::Pci, N, kDef, 0, "dma 2 7ff000 0 1000 8 lp 0 10", 516, "d2 q7ff000 q0 d1000 d8 d2 d0 da d0 d7 d1 d1 d0"},
    {Set::Pci, N, kDef, 0, "dma 1 0 0 20000001", kFail,
     "Max transfer size when transfering from PCI to PCI is 0x20000000 bytes!"},
    {Set::Pci, N, kDef, 0, "dma 1 0 0 100 4 pp 1 0 r w 2", kFail, "Source address increment must have value 0 or 1."},
    {Set::Pci, N, kDef, 0, "dma 1 0 0 100 4 pp 1 0 r w 1 2", kFail,
     "Destination address increment must have value 0 or 1."},
    {Set::Pci, N, kDef, 0, "dma 1 0 0 100 4 pp 1 0 r w 1 1 2", kFail, "Start on trigger must have value 0 or 1."},
    {Set::Pci, N, kDef, 0, "dma 1 3 7 100 8 pp 1 0 rl wi 0 0 1", 516, "d1 q0 q0 d100 d8 d0 d1 d0 de df d0 d0 d1"},
    {Set::Pci, N, kDef, 0, "dma 1 0 0 100 4 pp 1 0 rb", kFail, "Invalid read command rb"},
    {Set::Pcix, N, kDef, 0, "dma 1 0 0 100 8", kFail, "Datasize 8 is not allowed in DWORD commands!"},
    {Set::Pcix, N, kDef, 0, "dma 1 0 0 100 8 pp 1 0 rb", 516, "d1 q0 q0 d100 d8 d0 d1 d0 de d7 d1 d1 d0"},
    {Set::Pci, N, kDef, 0, "dma 1 0 0", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "dma_abort", 517, "d0 d0"},
    {Set::Pci, N, kDef, 0, "dma_abort 2", 517, "d2 d0"},
    {Set::Pci, N, kDef, 0, "dma_abort 1 2", 517, "d1 d2"},
    {Set::Pci, N, kDef, 0, "dma_abort 1 3", kFail, "Wrong channel number: 3"},
    {Set::Pci, N, kDef, 0, "dma_abort 0", kFail, "Wrong channel number: 0"},
    {Set::Pci, N, kDef, 0, "dma_abort 1 2 1", kFail, "Too many parameters!"},
    {Set::Pci, N, kDef, 0, "intack", 509, ""},
    {Set::Pci, N, kDef, 0, "intack 1", kFail, "Too many parameters!"},
    {Set::Pci, N, kDef, 0, "special", 510, "d0"},
    {Set::Pci, N, kDef, 0, "special ff", 510, "dff"},
    {Set::Pci, N, kDef, 0, "scan", 513, "d1 d1 d1"},
    {Set::Host, N, kDef, 0, "scan 0 1 0", 513, "d0 d1 d0"},
    {Set::Pci, N, kDef, 0, "scan 2", kFail, "Parameter must be 0 or 1 (Disable/Enable)."},
    {Set::Pci, N, kDef, 0, "ld 800000", kFail, "Address outside Local User Memory Area!"},
    {Set::Pci, N, kDef, 0, "ld 7ffffc 8", 520, "d7ffffc d8"},
    {Set::Pci, N, kDef, 0, "lm 0", 519, "d0 d4"},
    {Set::Pci, N, kDef, 0, "ld 0 3", kFail, "Wrong data size"},
    {Set::E2, N, kDef, 0, "ld 2000", kFail, "Address outside Local User Memory Area!"},
    {Set::E2, N, kDef, 0, "ld 1ffc", 520, "d1ffc d4"},
    {Set::Host, N, 0, 0, "ld 0", kFail, "No local memory is allocated!"},
    {Set::Host, Ver, 0, 0, "ld 10", 520, "d10 d4"},
    {Set::Host, N, 0x10000, 0, "ld 10000", kFail, "Address outside Local User Memory Area!"},
    {Set::Pci, N, kDef, 0, "lf 0 ff 12", 521, "d0 dff d4 d4 q12"},
    {Set::Pci, N, kDef, 0, "lf 0 ff r 2", 521, "d0 dff d2 d3 q0"},
    {Set::Pci, N, kDef, 0, "lf 0 800000 1", kFail, "End Address is outside Local User Memory Area!"},
    {Set::Pci, N, kDef, 0, "lf 800000 800000 1", kFail, "Start Address is outside Local User Memory Area!"},
    {Set::Pci, N, kDef, 0, "lf 10 0 1", kFail, "End address must be higher or equal to the Start address!"},
    {Set::Pci, N, kDef, 0, "lf 0 ff 123 1", kFail, "Data value too long, must match data size!"},
    {Set::Pci, N, kDef, 0, "lf 0 ff", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "lc 0 10 7fffe0", 522, "d0 d7fffe0 d10"},
    {Set::Pci, N, kDef, 0, "lc 0 20 7fffe0", kFail, "Copy outside Local User Memory Area!"},
    {Set::Pci, N, kDef, 0, "lc 0 800000 0", kFail, "Copy outside Local User Memory Area!"},
    {Set::Pci, N, kDef, 0, "lc 20 10 0", kFail, "End address must be higher or equal to the Start address!"},
    {Set::Pci, N, kDef, 0, "lc 0 10", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "target 1", 512, "d1 d0 q0 d0 q0"},
    {Set::Pci, N, kDef, 0, "target 1 f0000000 i", 512, "d1 d1 qf0000000 d0 q0"},
    {Set::Pcix, N, kDef, 0, "target 1 0 m 1000", 512, "d1 d0 q0 d1 q1000"},
    {Set::Pci, N, kDef, 0, "target 2", kFail, "Target disable/enable must have value 0 or 1."},
    {Set::Pci, N, kDef, 0, "target 1 0 x", kFail, "Wrong window type!"},
    {Set::E2, N, kDef, 0, "target 1 i", 512, "d1 d1 q0 d0 q0"},
    {Set::E2, N, kDef, 0, "target 1 0", kFail, "Wrong window type!"},
    {Set::Host, N, kDef, 0, "target 1 1M", 512, "d1 d0 q100000 d0 q0"},
    {Set::Host, N, kDef, 0, "target 1 512k", 512, "d1 d0 q80000 d0 q0"},
    {Set::Host, N, kDef, 0, "target 0 8", 512, "d0 d0 q800000 d0 q0"},
    {Set::Host, N, kDef, 0, "target 1", 512, "d1 d0 q10000 d0 q0"},
    {Set::Host, N, kDef, 0, "target 1 3M", kFail, "Illegal size parameter."},
    {Set::Host, N, kDef, 0, "target 2 3M", kFail, "Target disable/enable must have value 0 or 1."},
    {Set::Pci, N, kDef, 0, "int 1 ac", 515, "d1 d1 d0 d0 d1 d1 d0 d0"},
    {Set::Pci, N, kDef, 0, "int 0 dcba", 515, "d1 d0 d1 d0 d1 d0 d1 d0"},
    {Set::Pci, N, kDef, 0, "int 1 ae", kFail, "Wrong parameters!"},
    {Set::Pci, N, kDef, 0, "int 1", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "int", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "int 1 abcde", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "int 1 a b c d e", kFail, "Too many parameters!"},
    {Set::Pci, N, kDef, 0, "intexe 0", 574, "b0 d14 d1e d1"},
    {Set::Pci, N, kDef, 0, "intexe d 1 2 0", 574, "b4 d1 d2 d0"},
    {Set::Pci, N, kDef, 0, "intexe a 0", kFail, "Wrong parameter, time_on must at least be 1ms"},
    {Set::Pci, N, kDef, 0, "intexe b 5 0", kFail, "Wrong parameter, time_off must at least be 1ms"},
    {Set::Pci, N, kDef, 0, "intexe e", kFail, "Wrong interrupt parameter!"},
    {Set::Pci, N, kDef, 0, "intexe", kFail, "Too few parameters!"},
    {Set::Pcix, N, kDef, 0, "opt 0", 514, "d40 d0 d0 d0 d0 d1 d1 dff"},
    {Set::Pci, N, kDef, 0, "opt 0", 514, "d0 d0 d0 d0 d0 d1 d1 dff"},
    {Set::Pcix, N, kDef, 0, "opt 0 5", kFail, "Too many parameters!"},
    {Set::Pci, N, kDef, 1, "opt 1", 514, "d20 d1 d0 d2 d1 d1 d0 d7"},
    {Set::Pcix, N, kDef, 1, "opt 1 10 0", 514, "da d0 d0 d2 d1 d1 d0 d7"},
    {Set::Pci, N, kDef, 0, "opt 1 300", kFail, "Latency timer must be between 0 - 255."},
    {Set::Pci, N, kDef, 0, "opt 2", kFail,
     "Enable new input or reset to default must have value 0 or 1 (Disable/Enable)."},
    {Set::Pci, N, kDef, 0, "opt 1 1 1 1 1 1 1", kFail, "Too many parameters!"},
    {Set::Pci, N, kDef, 0, "opt 1 1 2", kFail, "Generate SERR must have value 0 or 1 (Disable/Enable)."},
    {Set::Pci, N, kDef, 0, "opt 1 1 1 2", kFail, "Parity checking must have value 0 or 1 (Disable/Enable)."},
    {Set::Pci, N, kDef, 0, "opt 1 10 0 0 3", kFail, "Bus width must have value 0, 1 or 2."},
    {Set::Pci, N, kDef, 0, "opt 1 10 0 0 0 2", kFail, "Ignore initial latency must have value 0 or 1. (Disable/Enable)"},
    {Set::Pcix, N, kDef, 0, "opt 1 10 0 0 0 0 2", kFail, "Split response enable must have value 0 or 1. (Disable/Enable)"},
    {Set::Pcix, N, kDef, 0, "opt 1 10 0 0 0 0 1 256", kFail, "Master retry must be between 0 - 255."},
    {Set::E2, N, kDef, 0, "opt 0", 514, "d40 d0 d0 d0 d0 d0 d0 dff"},
    {Set::E2, N, kDef, 0, "opt 1 10 1 1 1 1 20", 514, "da d1 d1 d1 d1 d0 d0 d14"},
    {Set::E2, N, kDef, 0, "opt 1 10 1 1 1 1 20 1", kFail, "Too many parameters!"},
    {Set::E2, N, kDef, 0, "optx 0", 564, "d1 d0 b3 b4 d0 d0 d0 d1 d0 d0 d0 d0 d0"},
    {Set::E2, N, kDef, 1, "optx 1 1 10 SUB", 564, "d1 da b6 b7 d2 d1 d3c d9 d2 d1 d1 d0 d0"},
    {Set::E2, N, kDef, 1, "optx 1", 564, "d0 d5 b4 b7 d2 d1 d3c d9 d2 d1 d1 d0 d0"},
    {Set::E2, N, kDef, 0, "optx 1 1 0 C 15 Retry ff 4095 1 0 1 1", 564, "d1 d0 b4 bf d4 d1 dff dfff d2 d1 d1 d1 d0"},
    {Set::E2, N, kDef, 0, "optx 1 0 65535 7 4 DNxtADB None 1 None None", 564, "d0 dffff b7 b4 d5 d0 d0 d1 d0 d0 d0 d0 d0"},
    {Set::E2, N, kDef, 0, "optx 0 1", kFail, "Too many parameters!"},
    {Set::E2, N, kDef, 0, "optx 2", kFail, "Enable new input or reset to default must have value 0 or 1 (Disable/Enable)."},
    {Set::E2, N, kDef, 0, "optx 1 2", kFail, "Retry enable must have value 0 or 1 (Disable/Enable)."},
    {Set::E2, N, kDef, 0, "optx 1 1 70000", kFail, "Retry delay must be between 0 - 65535."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 X", kFail, "Decode speed must be 3-7, 'B', 'C', or 'SUB'."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 B 3", kFail, "Force wait states must be between 4-15."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 B 4 Foo", kFail,
     "Force target term must be 'SpResp', 'TAbort', 'SDtaPhD', 'Retry', or 'DNxtADB'."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 B 4 SpResp 100", kFail,
     "Split Completion Error must be 'None', or a hex value in range 0-FF)."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 B 4 SpResp None 0 2", kFail, "Force PAR must be 'None', '0'or '1'."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 B 4 SpResp None 0 1", kFail,
     "Disconnect on next ADB delay must be between 1 - 4095."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 B 4 SpResp None 1 1 x", kFail, "Force PAR64 must be 'None', '0'or '1'."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 B 4 SpResp None 1 1 1 2", kFail, "PERR_assert must have value 0 or 1."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 B 4 SpResp None 1 1 1 0 2", kFail, "SERR_assert must have value 0 or 1."},
    {Set::E2, N, kDef, 0, "optx 1 1 0 B 4 SpResp None 1 1 1 0 0 0", kFail, "Too many parameters!"},
    {Set::E2, N, kDef, 1, "optx 1  1", kFail, "Wrong parameter!"},
    {Set::E2, N, kDef, 0, "bar m 1000 fff", 568,
     "d1 q1000 qfff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff"},
    {Set::E2, N, kDef, 0, "bar m 1234 fff", 568,
     "d1 q1000 qfff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff"},
    {Set::E2, N, kDef, 0, "bar m64 ABCDEF0123 FFFFFFFFFF mn 0 f i 12 ff", 568,
     "d3 q0 qffffffffff d2 q0 qf d5 q0 qff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff"},
    {Set::E2, N, kDef, 0, "bar", 568,
     "d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff"},
    {Set::E2, N, kDef, 0, "bar m 1234 ff0", kFail, "All significant bits of the size parameter must be 1!"},
    {Set::E2, N, kDef, 0, "bar m 0 7", kFail, "All significant bits of the size parameter must be 1!"},
    {Set::E2, N, kDef, 0, "bar mn64 0 ffffffffffffffff", 568,
     "d4 q0 qffffffffffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff d0 q0 qffffffff"},
    {Set::E2, N, kDef, 0, "bar x 0 f", kFail, "Wrong BAR type!"},
    {Set::E2, N, kDef, 0, "bar m 1000", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "bar m 1000 fff", kFail, "Command only valid for the PCI-X E2 exerciser!"},
    {Set::Pcix, N, kDef, 0, "optx 0", kFail, "Command only valid for the PCI-X E2 exerciser!"},
    {Set::Host, N, kDef, 0, "bar m 1000 fff", kFail, "Wrong command!"},
    {Set::Pci, N, kDef, 0, "io 2", 565, "d0 d2 d1"},
    {Set::Pci, N, kDef, 0, "io 1 0", 565, "d1 d1 d0"},
    {Set::Pci, N, kDef, 0, "io 4", kFail, "Port must be between 0 and 3."},
    {Set::Pci, N, kDef, 0, "io 1 2", kFail, "Value must be 0 or 1 (Low/High)."},
    {Set::Host, N, kDef, 0, "io 1", kFail, "Wrong command!"},
    {Set::Host, N, kDef, 0, "retrain 1 2", 575, "d1 d2 d0 d0"},
    {Set::Host, N, kDef, 0, "retrain 1 2 3 1", 575, "d1 d2 d3 d1"},
    {Set::Host, N, kDef, 0, "retrain 1 2 0 2", kFail, "Extended sync must be 0 or 1"},
    {Set::Host, N, kDef, 0, "retrain 100 0", kFail, "Bus number too big (maximum 0xFF)"},
    {Set::Pci, N, kDef, 0, "retrain 1 2", kFail, "Wrong command!"},
    {Set::Pci, N, kDef, 0, "refresh", 538, ""},
    {Set::Pci, N, kDef, 0, "refresh 1", kFail, "Too many parameters!"},
    {Set::Pci, N, kDef, 0, "user_input 1", 539, "d1"},
    {Set::Pci, N, kDef, 0, "user_input", kFail, "Too few parameters!"},
    {Set::Pci, N, kDef, 0, "user_input x", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "user_input 1 1", kFail, "Wrong parameter!"},
    {Set::Pci, N, kDef, 0, "user_input 2", kFail, "Parameter must be 0 or 1 (Disable/Enable)."},
    {Set::Pci, N, kDef, 0, "rcl", 552, "d1 s260:;"},
    {Set::Pci, N, kDef, 0, "rcl 3 list.rcl", 552, "d3 s260:list.rcl;"},
    {Set::Pci, N, kDef, 0, "rcl 0 007.rcl", 552, "d0 s260:007.rcl;"},
    {Set::Pci, N, kDef, 0, "rcl x", kFail, "Illegal repeat count!"},
    {Set::Pci, N, kDef, 0, "rcl -1", kFail, "Illegal repeat count!"},
    {Set::Pci, N, kDef, 0, "rcl 1 missing.rcl", kFail, "File does not exist!"},
    // ---- VME
    {Set::Vme, N, kDef, 0, "m 1000 A32nMBLT", kFail, "Invalid address modifier A32nMBLT!"},
    {Set::Vme, N, kDef, 0, "m 1000 d 8", 502, "q1000 dd d4"},
    {Set::Vme, N, kDef, 0, "m 1000 15", 502, "q1000 d15 d4"},
    {Set::Vme, N, kDef, 0, "m 1000 2011", kFail, "Invalid address modifier 2011!"},
    {Set::Vme, N, kDef, 0, "m 1000 A32sD 3", kFail, "Wrong data size"},
    {Set::Vme, N, kDef, 0, "d 1000", 503, "q1000 dd d4 d1 d100"},
    {Set::Vme, N, kDef, 0, "d 1000 A32sBLT 1 16", kFail, "Data size 1 or 2 not allowed when burst length is > 1!"},
    {Set::Vme, N, kDef, 0, "d 1000 A32sMBLT 1 16", 503, "q1000 dc d8 d10 d100"},
    {Set::Vme, N, kDef, 0, "d 1000 A32sD 4 16", 503, "q1000 dd d4 d1 d100"},
    {Set::Vme, N, kDef, 0, "d 1000 A32sD 1 16", 503, "q1000 dd d1 d1 d100"},
    {Set::Vme, N, kDef, 0, "d 1000 2021", kFail, "Invalid address modifier 2021!"},
    {Set::Vme, N, kDef, 0, "d 1004 A32sMBLT 4 1 1010", 503, "q1000 dc d8 d1 d14"},
    {Set::Vme, N, kDef, 0, "d 1000 A32sD 4 1 20000", kFail, "End address to big, max. start adress + 0xFFFF!"},
    {Set::Vme, N, kDef, 0, "w 1000 2021 4 1 3ffffe", 505, "q1000 d2021 d8 d1 d3ffffe"},
    {Set::Vme, N, kDef, 0, "w 1000 A32sD 4 1 1", kFail, "Only bit 1 to 21 can be set in the broadcast slave select address"},
    {Set::Vme, N, kDef, 0, "w 1000 A32sD 4 1 400000", kFail,
     "Only bit 1 to 21 can be set in the broadcast slave select address"},
    {Set::Vme, N, kDef, 0, "w 1000 A32sD 4 1 200000", 505, "q1000 dd d4 d1 d200000"},
    {Set::Vme, N, kDef, 0, "t 0 ff", 501, "q0 qff dd d1 d4 d0 q0 d1 z8"},
    {Set::Vme, N, kDef, 0, "c 0 ff", 506, "q0 qff dd d4 d1 d0 q0 d1"},
    {Set::Vme, N, kDef, 0, "c 0 ff s 2 A24sBLT 4 8", 506, "q0 qff d3f d4 d8 d2 q0 d2"},
    {Set::Vme, N, kDef, 0, "f 0 ff 12", 504, "q0 qff dd d4 d1 d4 q12 d3ffffe"},
    {Set::Vme, N, kDef, 0, "f 0 ff 123456789 A32sMBLT", 504, "q0 qff dc d8 d1 d4 q123456789 d3ffffe"},
    {Set::Vme, N, kDef, 0, "f 0 ff", kFail, "Too few parameters!"},
    {Set::Vme, N, kDef, 0, "q 0 ff o w", 507, "q0 qff dd d1 d4 d1 d0 q0 d1 d3ffffe"},
    {Set::Vme, N, kDef, 0, "q 0 ff o x", kFail, "Direction must be either r or w!"},
    {Set::Vme, N, kDef, 0, "x 0 ff", 508, "q0 qff dd d1 d0 q0 d1"},
    {Set::Vme, N, kDef, 0, "x 0 ff o 1 A32sBLT 16", 508, "q0 qff df d10 d0 q0 d1"},
    {Set::Vme, N, kDef, 0, "x 0 ff o 1 2022", kFail, "Invalid address modifier 2022!"},
    {Set::Vme, N, kDef, 0, "dma 0 100000 1000 vl", 516, "q0 q100000 dd d1000 d4 d1 d1 d1 d0 d3ffffe"},
    {Set::Vme, N, kDef, 0, "dma 0 7ff000 2000 vl", kFail, "Local memory out of range with given VME memory area!"},
    {Set::Vme, N, kDef, 0, "dma 7ff000 0 2000 lv", kFail, "Local memory out of range with given VME memory area!"},
    {Set::Vme, N, kDef, 0, "dma 0 0 2 vv", kFail, "Illegal transfer size 2!"},
    {Set::Vme, N, kDef, 0, "dma 0 0 100 xx", kFail, "Invalid direction  xx."},
    {Set::Vme, N, kDef, 0, "dma 0 0 20000001 vv", kFail,
     "Max transfer size when transfering from VME to VME is 0x20000000 bytes!"},
    {Set::Vme, N, kDef, 0, "dma 4 0 100 vv 0 2022 4 16 1 2", 516, "q0 q0 d2022 d100 d8 d0 d0 d10 d1 d2"},
    {Set::Vme, N, kDef, 0, "dma 0 0 100 vv 1 A32sD 4 1 2", kFail, "Start on trigger must have value 0 or 1."},
    {Set::Vme, N, kDef, 0, "dma_abort", 517, "d0 d0"},
    {Set::Vme, N, kDef, 0, "intack 135", 509, "d1 d0 d1 d0 d1 d0 d0"},
    {Set::Vme, N, kDef, 0, "intack 12345679", 509, "d1 d1 d1 d1 d1 d1 d1"},
    {Set::Vme, N, kDef, 0, "intack 18", kFail, "Wrong parameter!"},
    {Set::Vme, N, kDef, 0, "intack", kFail, "Too few parameters!"},
    {Set::Vme, N, kDef, 0, "int 1 17 20", 515, "d1 d1 d0 d0 d0 d0 d0 d1 b20"},
    {Set::Vme, N, kDef, 0, "int 0 17", 515, "d0 d1 d0 d0 d0 d0 d0 d1 b0"},
    {Set::Vme, N, kDef, 0, "int 1 18 20", kFail, "Illegal charcter in irq_lines parameter!"},
    {Set::Vme, N, kDef, 0, "int 1 17 100", kFail, "The Vector must be in range 0-FF!"},
    {Set::Vme, N, kDef, 0, "int 1 17", kFail, "Too few parameters!"},
    {Set::Vme, N, kDef, 0, "int 0 17 20", kFail, "Too many parameters!"},
    {Set::Vme, N, kDef, 0, "scan", 513, ""},
    {Set::Vme, N, kDef, 0, "scan 1", kFail, "Too many parameters!"},
    {Set::Vme, N, kDef, 0, "target 1 0 8", 512, "d1 q0 d800000 d1 d1 d1 d1"},
    {Set::Vme, N, kDef, 0, "target 1 1000000 8", 512, "d1 q1000000 d800000 d1 d1 d0 d0"},
    {Set::Vme, N, kDef, 0, "target 1 400000 8", kFail, "Base address must be aligned to the size of the slave memory!"},
    {Set::Vme, N, kDef, 0, "target 1 800000 8", 512, "d1 q800000 d800000 d1 d1 d1 d0"},
    {Set::Vme, N, kDef, 0, "target 1 0 3", kFail, "More than one bit set in size!"},
    {Set::Vme, N, kDef, 0, "target 1 0 10", kFail, "Size outside range!"},
    {Set::Vme, N, kDef, 0, "target 1 0 0", kFail, "Size outside range!"},
    {Set::Vme, N, kDef, 0, "target 2", kFail, "Target disable/enable must have value 0 or 1."},
    {Set::Vme, N, kDef, 0, "target 1 0 8 A16 A99", kFail, "Invalid address space A99."},
    {Set::Vme, N, kDef, 0, "target 1 100000 1 A16", kFail, "Invalid address space."},
    {Set::Vme, N, kDef, 0, "target 1 100000000 8 A32 A64", 512, "d1 q100000000 d800000 d1 d0 d0 d0"},
    {Set::Vme, N, kDef, 0, "opt 0", 514, "d3 d0 d3 d0"},
    {Set::Vme, N, kDef, 0, "opt 1", 514, "d0 d0 d0 d0"},
    {Set::Vme, N, kDef, 1, "opt 1", 514, "d2 d2 d4 d1"},
    {Set::Vme, N, kDef, 1, "opt 1 1 RWD SLOW 0", 514, "d1 d1 d1 d0"},
    {Set::Vme, N, kDef, 0, "opt 0 1", kFail, "Too many parameters!"},
    {Set::Vme, N, kDef, 0, "opt 1 4", kFail, "Buslevel must be between 0 - 3."},
    {Set::Vme, N, kDef, 0, "opt 1 1 XXX", kFail, "Illegal BBSY* relase paramater"},
    {Set::Vme, N, kDef, 0, "opt 1 1 RWD FAST9", kFail, "Illegal 2eSST speed paramater"},
    {Set::Vme, N, kDef, 0, "opt 1 1 RWD SLOW 3", kFail, "Fairness timer must be between 0 - 2."},
    {Set::Vme, N, kDef, 0, "optx 1 p 0", kFail, "Timout must be between 1 - 256."},
    {Set::Vme, N, kDef, 0, "optx 0", 564, "d0 d100"},
    {Set::Vme, N, kDef, 1, "optx 1", 564, "d1 d40"},
    {Set::Vme, N, kDef, 0, "optx 1 rr 256", 564, "d0 d100"},
    {Set::Vme, N, kDef, 0, "optx 1 x", kFail, "Illegal Arbitration Type paramater"},
    {Set::Vme, N, kDef, 0, "io 3 1", 565, "d1 d3 d1"},
    {Set::Vme, N, kDef, 0, "pm 1000 m 4 rb wb", 566, "q1000 d4 de df"},
    {Set::Vme, N, kDef, 0, "pd 1000 m 8 4 rb", 567, "q1000 d8 d4 de d100"},
    {Set::Vme, N, kDef, 0, "pd 1000 c 2", kFail, "Datasize 2 is not allowed when accessing Config space"},
    {Set::Vme, N, kDef, 0, "cd 0 0", kFail, "Wrong command!"},
    {Set::Vme, N, kDef, 0, "special", kFail, "Wrong command!"},
    {Set::Vme, N, kDef, 0, "ld 7ffffc", 520, "d7ffffc d4"},
    {Set::Vme, N, kDef, 0, "ll 0 fc", 537, "q0 qfc s260:; dd d3ffffe d0"},
    {Set::Vme, N, kDef, 0, "s 0 fc A32sBLT out.drd", 534, "q0 qfc s260:out.drd; df d3ffffe d0"},
    {Set::Vme, N, kDef, 0, "s 0 fc A32D64_2eSSTBC", kFail, "Invalid address modifier A32D64_2eSSTBC!"},
    {Set::Vme, N, kDef, 0, "l 0 fc A32D64_2eSSTBC 2 present.drd", 535, "q0 qfc s260:present.drd; d2021 d2 d0"},
    {Set::Vme, N, kDef, 0, "l 0 fc d 1", kFail, "Only bit 1 to 21 can be set in the broadcast slave select address"},
    {Set::Vme, N, kDef, 0, "l 0 fc d zz", kFail, "Illegal brodcast slave select address, must be a hex number!"},
    {Set::Vme, N, kDef, 0, "l 0 fc 0d 0002 present.drd", 535, "q0 qfc s260:present.drd; dd d2 d0"},
};

struct Parsed {
    CFakeDocument doc;
    CFakeFileSystem fs;
    std::unique_ptr<CExerciserCmdParser> parser;
};

std::unique_ptr<Parsed> MakeParser(Set set, ScriptState state, std::uint32_t local, int block) {
    auto p = std::make_unique<Parsed>();
    p->doc.state = state;
    p->fs.files = {"present.drd", "0abc.drd", "list.rcl", "007.rcl", "present.scr", "my file.drd"};
    if (block == 1) FillOptionBlock(p->doc);
    p->doc.PutU32(306, local == kDef ? 0x800000 : local);
    int bus = 0, host = 0, variant = 0;
    switch (set) {
    case Set::Pci: break;
    case Set::Pcix: bus = 1; break;
    case Set::E2: bus = 1, variant = 5; break;
    case Set::Host: host = 1; break;
    case Set::HostX: bus = 1, host = 1; break;
    case Set::Vme: bus = 2; break;
    case Set::Undefined: bus = 5; break;
    case Set::Bad: bus = 3; break;
    }
    p->parser = std::make_unique<CExerciserCmdParser>(bus, host, variant, &p->doc, &p->fs);
    return p;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

} // namespace

TEST(ExerciserGoldenTable, EveryRow) {
    int index = 0;
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << "row " << index++ << ": \"" << row.line << "\"");
        auto p = MakeParser(row.set, row.state, row.local, row.block);
        CExerciserCmdParser& parser = *p->parser;
        const int ok = parser.ParseCommand(row.line);
        if (row.code == kFail) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(parser.GetErrorText(), row.expect);
            EXPECT_EQ(parser.GetPayloadLength(), 0u);
            EXPECT_EQ(parser.GetPayload(), nullptr);
            EXPECT_TRUE(parser.GetCurrentLine().empty());
            continue;
        }
        EXPECT_EQ(ok, 1) << parser.GetErrorText();
        EXPECT_EQ(parser.GetCommandCode(), row.code);
        if (row.code != 540) EXPECT_EQ(parser.GetErrorText(), " ");
        EXPECT_EQ(Hex(parser.Payload()), Hex(EncodeFields(row.expect)));
        const auto length = ExpectedPayloadLength(row.set == Set::Vme, row.code);
        ASSERT_TRUE(length.has_value()) << row.code;
        EXPECT_EQ(parser.GetPayloadLength(), *length) << "payload length of code " << row.code;
    }
}

// Lines too long for the table's literals.
TEST(ExerciserGoldenTable, LongWordsAndTheErrorTextBound) {
    auto p = MakeParser(Set::Pci, N, kDef, 0);
    CExerciserCmdParser& parser = *p->parser;
    // A word argument above 300 characters is refused; 300 is a word.
    EXPECT_EQ(parser.ParseCommand("d 1000 m 4 4 " + std::string(301, 'r')), 0);
    EXPECT_EQ(parser.GetErrorText(), "Wrong parameter!");
    // A 300-character mnemonic reaches its check; its message is cut below 256 bytes.
    EXPECT_EQ(parser.ParseCommand("d 1000 m 4 4 " + std::string(300, 'x')), 0);
    EXPECT_EQ(parser.GetErrorText().size(), 255u);
    EXPECT_EQ(parser.GetErrorText(), ("Invalid read command " + std::string(300, 'x')).substr(0, 255));
    // A command word above 300 characters.
    EXPECT_EQ(parser.ParseCommand(std::string(301, 'd') + " 1000"), 0);
    EXPECT_EQ(parser.GetErrorText(), "Wrong command!");
    // File names: 259 characters fit, 260 do not.
    EXPECT_EQ(parser.ParseCommand("ls 0 fc " + std::string(259, 'n')), 1);
    EXPECT_EQ(parser.ParseCommand("ls 0 fc " + std::string(260, 'n')), 0);
    EXPECT_EQ(parser.GetErrorText(), "File name too long!");
    EXPECT_EQ(parser.GetCommandCode(), 0u);
    EXPECT_EQ(parser.ParseCommand("rec_start " + std::string(259, 'n')), 1);
    EXPECT_EQ(parser.ParseCommand("rec_start " + std::string(260, 'n')), 0);
    EXPECT_EQ(parser.GetErrorText(), "File name too long!");
    EXPECT_EQ(parser.ParseCommand("rcl 1 " + std::string(260, 'n')), 0);
    EXPECT_EQ(parser.GetErrorText(), "File name too long!");
    // A comment of 300 characters fits the payload, 301 do not.
    p->doc.state = ScriptState::Recording;
    EXPECT_EQ(parser.ParseCommand("# " + std::string(299, 'c')), 1);
    EXPECT_EQ(parser.ParseCommand("# " + std::string(300, 'c')), 0);
    EXPECT_EQ(parser.GetErrorText(), "Wrong parameter!");
}

// A failed parse leaves no payload, no line and, for a file command, no code;
// other commands keep the code of the last successful parse.
TEST(ExerciserGoldenTable, FailureClearsThePreviousResults) {
    auto p = MakeParser(Set::Pci, N, kDef, 0);
    CExerciserCmdParser& parser = *p->parser;
    ASSERT_EQ(parser.ParseCommand("d 1000"), 1);
    EXPECT_EQ(parser.GetCurrentLine(), "d 1000");
    EXPECT_EQ(parser.GetDataSize(), 4);
    ASSERT_EQ(parser.ParseCommand("ld 0 8"), 1);
    EXPECT_EQ(parser.GetDataSize(), 8);
    EXPECT_EQ(parser.ParseCommand("d 1000 m 3"), 0);
    EXPECT_EQ(parser.GetPayloadLength(), 0u);
    EXPECT_TRUE(parser.GetCurrentLine().empty());
    EXPECT_EQ(parser.GetCommandCode(), 520u);
    EXPECT_EQ(parser.ParseCommand("l 0 fc missing.drd"), 0);
    EXPECT_EQ(parser.GetCommandCode(), 0u);
    ASSERT_EQ(parser.ParseCommand("\t lf 0 ff 1 2"), 1);
    EXPECT_EQ(parser.GetCurrentLine(), "lf 0 ff 1 2");
    EXPECT_EQ(parser.GetDataSize(), 2);
    ASSERT_EQ(parser.ParseCommand("x 0 ff"), 1);
    EXPECT_EQ(parser.GetDataSize(), 4);   // x sets none: the parse's 4 stays
}
