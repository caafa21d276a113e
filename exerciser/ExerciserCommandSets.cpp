/*
 * Builds the help and lookup tables for the commands of five command sets: Host, Pci, Pcix, PcixE2
 * and Vme. One shared vocabulary, kWords, holds the texts, and an order array per bus family picks
 * which commands a set has. BuildSet walks that order, takes each syntax and description with any
 * override of the set, and expands them into help lines; BuildOverview adds the grouped command
 * list. CommandSetOf runs all of this once, on its first call, and afterwards only hands out
 * references to the finished tables.
 */
#include "exerciser/ExerciserCommandSets.h"

#include <array>
#include <map>

namespace exer {

namespace {

// Selects the block of key commands that HelpLines adds at the end of a command's help. None adds
// nothing, Display adds the paging keys and Modify adds the keys that step through addresses and
// take new values.
enum class Keys : std::uint8_t { None, Display, Modify };

// The vocabulary shared by the sets. "%B" in a description or overview
// text stands for the set's bus name.
struct Word {
    // Search key of WordOf. The first row with a matching id wins, so a second row with the same
    // id would have no effect.
    CmdId id;
    // These views point at string literals, so they stay valid for the whole run and can be copied
    // freely.
    std::string_view keyword, displayName, syntax;   // syntax of the PCI set
    // Not unique per row: h, help and ? share 540, so a code alone does not tell which of the
    // three keywords was used.
    std::uint16_t code;
    // The description goes into the command's own help, the overview text into the list made by
    // BuildOverview. Both must pass through WithBus before display, otherwise a raw "%B" would
    // show.
    std::string_view description, overview;
    Keys keys;
};

// Row order does not matter for lookups, except that the first row is also the fallback of WordOf.
// The description is empty for pm and pd because Description borrows the texts of m and d for
// them. The overview is empty for h, help and ? because BuildOverview writes a fixed line for
// help.
constexpr Word kWords[] = {
    {CmdId::D, "d", "Display", "<start_addr>[addr_space][data_size][burst_len][read_cmd][end_addr]", 503,
     "Display command allows the user to dump either %B Memory space, %B I/O space or %B Configuration space to display.",
     "Display %B Memory", Keys::Display},
    {CmdId::Cd, "cd", "Config Display", "<bus><device>[function][start_register][end_register]", 571,
     "Config Display command dumps the configuration registers of one %B function to display.",
     "Display %B Configuration space", Keys::Display},
    {CmdId::M, "m", "Modify", "<start_addr>[addr_space][data_size][read_cmd][write_cmd]", 502,
     "Modify command reads and modifies %B Memory, I/O or Configuration space one location at a time.",
     "Modify %B Memory", Keys::Modify},
    {CmdId::Cm, "cm", "Config Modify", "<bus><device>[function][register]", 570,
     "Config Modify command reads and modifies the configuration registers of one %B function.",
     "Modify %B Configuration space", Keys::Modify},
    {CmdId::W, "w", "Write", "<start_addr>[addr_space][data_size][burst_len][write_cmd]", 505,
     "Write command writes values to %B Memory, I/O or Configuration space without reading them first.",
     "Write %B Memory", Keys::Modify},
    {CmdId::Cw, "cw", "Config Write", "<bus><device>[function][register]", 572,
     "Config Write command writes the configuration registers of one %B function without reading them first.",
     "Write %B Configuration space", Keys::Modify},
    {CmdId::F, "f", "Fill", "<start_addr><end_addr><value>[addr_space][data_size][burst_len][write_cmd][local_addr]", 504,
     "Fill command fills an area of %B Memory, I/O or Configuration space with a value or a pattern.",
     "Fill %B Memory", Keys::None},
    {CmdId::Dma, "dma", "DMA",
     "<channel><src_addr><dst_addr><transfer_size>[data_size][dir][repeat][burst_len][read_cmd][write_cmd][src_incr][dst_incr][start_on_trg]",
     516, "DMA (Direct Memory Access) command initiates a DMA transfer between %B target and the %B Exerciser Local User Memory.",
     "Start a DMA transfer", Keys::None},
    {CmdId::DmaAbort, "dma_abort", "DMA Abort", "[dma_ch1][dma_ch2]", 517,
     "DMA Abort command aborts any ongoing DMA transfer started with the DMA command. If no channel is specified, all running DMAs are aborted",
     "Abort DMA transfers", Keys::None},
    {CmdId::T, "t", "Test",
     "<start_addr><end_addr>[value][repeat][addr_space][data_size][burst_len][read_cmd][write_cmd][local_addr]", 501,
     "Test command writes an area of %B Memory, I/O or Configuration space, reads it back and compares the data.",
     "Test %B Memory", Keys::None},
    {CmdId::C, "c", "Compare", "<start_addr><end_addr>[value][repeat][addr_space][data_size][burst_len][read_cmd][local_addr]", 506,
     "Compare command reads an area of %B Memory, I/O or Configuration space and compares it with a value or a pattern.",
     "Compare %B Memory", Keys::None},
    {CmdId::Q, "q", "Cycle Sequence", "<start_addr><end_addr>[repeat][addr_space][data_size][burst_len][cmd][value][local_addr]", 507,
     "Cycle Sequence command runs a sequence of read or write cycles over an area of %B space.",
     "Run a %B cycle sequence", Keys::None},
    {CmdId::X, "x", "Exercise", "<start_addr><end_addr>[value] [repeat][burst_len][read_cmd][write_cmd][local_addr]", 508,
     "Exercise command writes and reads an area of %B Memory with data sizes 1, 2 and 4 and compares the data.",
     "Exercise %B Memory", Keys::None},
    {CmdId::Intack, "intack", "Interrupt Acknowledge", "", 509,
     "Interrupt Acknowledge command runs an interrupt acknowledge cycle on the %B bus.",
     "Interrupt acknowledge cycle", Keys::None},
    {CmdId::Special, "special", "Special Cycle", "[data]", 510,
     "Special Cycle command runs a special cycle with the given data on the %B bus.", "Special cycle", Keys::None},
    {CmdId::Scan, "scan", "Config Scan", "[read_res_cfg_regs][scan_uninit_bridges][scan_bridges]", 513,
     "Config Scan command scans the %B bus for devices and shows their configuration.", "Scan %B configuration space",
     Keys::None},
    {CmdId::Ld, "ld", "Local Display", "<start_addr>[data_size]", 520,
     "Local Display command dumps the Local User Memory of the exerciser to display.", "Display Local Memory",
     Keys::Display},
    {CmdId::Lm, "lm", "Local Modify", "<start_addr>[data_size]", 519,
     "Local Modify command reads and modifies the Local User Memory one location at a time.", "Modify Local Memory",
     Keys::Modify},
    {CmdId::Lf, "lf", "Local Fill", "<start_addr><end_addr><value>[data_size]", 521,
     "Local Fill command fills an area of Local User Memory with a value or a pattern.", "Fill Local Memory", Keys::None},
    {CmdId::Lc, "lc", "Local Copy", "<start_addr><end_addr><dst_addr>", 522,
     "Local Copy command copies from one area of Local User Memory to another area of the same memory.",
     "Copy Local Memory", Keys::None},
    {CmdId::Target, "target", "Target", "<enable>[pci_base][addr_space]", 512,
     "Target command enables or disables the %B target window of the exerciser and places it.", "%B target window",
     Keys::None},
    {CmdId::Int, "int", "Interrupt", "<enable>[irq_line]", 515,
     "Interrupt command asserts or releases %B interrupt lines.", "Assert or release %B interrupts", Keys::None},
    {CmdId::Intexe, "intexe", "Interrupt Exercise", "<irq_line>[time_on][time_off][repeat]", 574,
     "Interrupt Exercise command toggles a %B interrupt line on and off repeatedly.", "Exercise %B interrupts",
     Keys::None},
    {CmdId::Opt, "opt", "Options", "<enable>[latency_timer][serr][parity][bus_width][ignore_init_lat]", 514,
     "Options command controls the options that define the %B Exerciser behaviour on the %B bus.", "%B exerciser options",
     Keys::None},
    {CmdId::Optx, "optx", "Options Extended", "", 564,
     "Extended Options command controls extended options that define the PCI-X E2 Exerciser behaviour on the PCI-X bus.",
     "Extended exerciser options", Keys::None},
    {CmdId::Bar, "bar", "BAR layout", "", 568, "BAR layout, controls how the config space BARS are layed out",
     "BAR layout of the target", Keys::None},
    {CmdId::Io, "io", "Input Output Control", "<port>[value]", 565, "Read/Write from/to I/O ports", "Read/Write I/O ports",
     Keys::None},
    {CmdId::Retrain, "retrain", "Retrain", "<bus><device>[function][extended_sync]", 575, "Retrain a link",
     "Retrain a link", Keys::None},
    {CmdId::S, "s", "Save Memory to File", "<start_addr><end_addr>[file_name]", 534,
     "Save Memory command saves an area of %B Memory to a file.", "Save %B Memory to file", Keys::None},
    {CmdId::Ls, "ls", "Save Local Memory to File", "<start_addr><end_addr>[file_name]", 536,
     "Save Local Memory command saves an area of Local User Memory to a file.", "Save Local Memory to file", Keys::None},
    {CmdId::L, "l", "Load Memory from File", "<start_addr><end_addr>[file_name]", 535,
     "Load Memory command loads an area of %B Memory from a file.", "Load %B Memory from file", Keys::None},
    {CmdId::Ll, "ll", "Load Local Memory from File", "<start_addr><end_addr>[file_name]", 537,
     "Load Local Memory command loads an area of Local User Memory from a file.", "Load Local Memory from file",
     Keys::None},
    {CmdId::H, "h", "Help", "[command]", 540, "Gives help for 'command' or list all available commands.", "", Keys::None},
    {CmdId::Help, "help", "Help", "[command]", 540, "Gives help for 'command' or list all available commands.", "",
     Keys::None},
    {CmdId::Question, "?", "Help", "[command]", 540, "Gives help for 'command' or list all available commands.", "",
     Keys::None},
    {CmdId::Refresh, "refresh", "Refresh", "", 538,
     "Refresh command, refresh the exerciser DMA, interrupt and target status.", "Refresh exerciser status", Keys::None},
    {CmdId::UserInput, "user_input", "User Input Required", "<enable>", 539,
     "User Input Required command makes test and compare wait for the user when they find a mismatch.",
     "User input on mismatch", Keys::None},
    {CmdId::Rcl, "rcl", "Run Command List", "[repeat][file_name]", 552,
     "Run Command List executes a list of DMA descriptors loaded from file", "Run a command list", Keys::None},
    {CmdId::RecStart, "rec_start", "Start Recording Script", "[file_name]", 541, "Start script recording",
     "Start script recording", Keys::None},
    {CmdId::RecStop, "rec_stop", "Stop Recording Script", "", 542, "Stop script recording", "Stop script recording",
     Keys::None},
    {CmdId::Dls, "dls", "Load Script", "[file_name]", 544, "Loads a script", "Loads a script", Keys::None},
    {CmdId::Run, "run", "Run Script", "[number_of_times][silent_mode]", 543, "Runs the loaded script", "Run script",
     Keys::None},
    {CmdId::Wait, "wait", "Insert Script Wait", "<number_of_ms>", 545, "Wait in script", "Wait in script", Keys::None},
    {CmdId::Pause, "pause", "Insert Script Pause", "", 546, "Pause script until the user continues", "Pause script",
     Keys::None},
    {CmdId::Loop, "loop", "Insert Script Loop", "<number_of_loops>", 547, "Start of script loop", "Start of script loop",
     Keys::None},
    {CmdId::End, "end", "Insert End of Script Loop", "", 548, "End of script loop", "End of script loop", Keys::None},
    {CmdId::Show, "show", "Show Script", "", 549, "Shows the loaded script", "Show script", Keys::None},
    {CmdId::Comment, "#", "Script Comment", "[script_comment]", 550, "Add comment to script", "Add comment to script",
     Keys::None},
    {CmdId::Pm, "pm", "PCI Modify", "<start_addr>[addr_space][data_size][read_cmd][write_cmd]", 566, "", "", Keys::Modify},
    {CmdId::Pd, "pd", "PCI Display", "<start_addr>[addr_space][data_size][block_len][read_cmd][end_addr]", 567, "", "",
     Keys::Display},
};

// Finds a row by linear search, which is cheap enough because the tables are built only once. The
// reference points into the constant table and never dangles.
const Word& WordOf(CmdId id) {
    for (const Word& w : kWords)
        if (w.id == id) return w;
    // An id without a row gets the text of the "d" row instead of an error. A new CmdId therefore
    // needs its row in kWords before it is put into an order array.
    return kWords[0];
}

using enum CmdId;

// The order arrays fix the sequence of the entries in CommandSetTable::commands. The Host set has
// no DMA, interrupt, options or I/O port commands, and it is the one array with Retrain.
// BuildOverview keeps its own lists, so a command added here must be added there too if it is to
// show in the overview.
constexpr CmdId kHostOrder[] = {D,       Cd,    M,          Cm,  W,        Cw,      F,   T,    C,    Q,    X,    Scan,  Ld,
                                Lm,      Lf,    Lc,         Target, S,     Ls,      L,   Ll,   H,    Help, Question,
                                Refresh, UserInput, Rcl,    RecStart, RecStop, Dls, Run, Wait, Pause, Loop, End, Show,
                                Comment, Retrain};
// Serves Pci, Pcix and PcixE2 alike. BuildSet appends Bar and Optx for PcixE2, so a change here
// reaches three sets.
constexpr CmdId kPciOrder[] = {D,     Cd,       M,     Cm,     W,      Cw,      F,         Dma,      DmaAbort, T,
                               C,     Q,        X,     Intack, Special, Scan,   Ld,        Lm,       Lf,       Lc,
                               Target, Int,     Intexe, Opt,   S,      Ls,      L,         Ll,       H,        Help,
                               Question, Refresh, UserInput, Rcl, RecStart, RecStop, Dls, Run,       Wait,     Pause,
                               Loop,  End,      Show,  Comment, Io};
// Leaves out the config commands cd, cm and cw, and adds Pm and Pd, which carry the PCI forms of m
// and d under keywords of their own.
constexpr CmdId kVmeOrder[] = {D,       M,         W,     F,        Dma,     DmaAbort, T,    C,     Q,     X,    Intack,
                               Scan,    Ld,        Lm,    Lf,       Lc,      Target,   Int,  Opt,   Optx,  S,    Ls,
                               L,       Ll,        H,     Help,     Question, Refresh, UserInput, Rcl, RecStart, RecStop,
                               Dls,     Run,       Wait,  Pause,    Loop,    End,      Show, Comment, Io,  Pm,   Pd};

struct Overview {
    std::vector<CmdId> master, local, misc;
};

// Syntax strings that differ from the PCI set.
std::string_view SyntaxOverride(CmdSet set, CmdId id) {
    // Each case returns a string literal, so the view outlives the call. An empty literal is a
    // real override meaning "no arguments"; only a break leads on to the shared syntax at the end.
    switch (set) {
    case CmdSet::Pcix:
    case CmdSet::PcixE2:
        // The two PCI-X sets differ here: Pcix takes a window base and an I/O shadow base, while
        // PcixE2 takes only the enable flag and the address space.
        if (id == Target)
            return set == CmdSet::Pcix ? "<enable>[pci_base][addr_space][io_shadow_base]" : "<enable>[addr_space]";
        // Both variants extend the PCI options with master_retry, but split_resp_enable belongs to
        // Pcix alone.
        if (id == Opt)
            return set == CmdSet::Pcix
                       ? "<enable>[latency_timer][serr][parity][bus_width][ignore_init_lat][split_resp_enable][master_retry]"
                       : "<enable>[latency_timer][serr][parity][bus_width][ignore_init_lat][master_retry]";
        // One required group of type, address and size is followed by five optional ones, six in
        // all. The nested brackets matter to SpacedSyntax, and ArgumentNames reduces the repeats
        // to one line each for type, addr and size.
        if (id == Bar)
            return "<type><addr><size>[<type><addr><size>][<type><addr><size>][<type><addr><size>][<type><addr><size>][<type><addr><size>]";
        // The shared row for optx has an empty syntax, so each set that offers the command
        // supplies its own here.
        if (id == Optx)
            return "<enable>[retry_enable][retry_delay][decode_speed][wait_states][target_term][SpComp_err][DNxtADB_delay][PAR_gen][PAR64_gen][PERR_assert][SERR_assert]";
        break;
    case CmdSet::Host:
        // The Host forms drop burst_len, read_cmd and write_cmd from the PCI syntax; q still keeps
        // its cmd argument.
        switch (id) {
        case D: return "<start_addr>[addr_space][data_size][end_addr]";
        // Modify and write share one syntax here because the PCI forms differ only in the burst
        // and bus command arguments, which this set leaves out.
        case M:
        case W: return "<start_addr>[addr_space][data_size]";
        case F: return "<start_addr><end_addr><value>[addr_space][data_size][local_addr]";
        // The PCI forms of test and compare differ only by write_cmd. Without the bus commands
        // they become the same, so one string serves both.
        case T:
        case C: return "<start_addr><end_addr>[value][repeat][addr_space][data_size][local_addr]";
        case Q: return "<start_addr><end_addr>[repeat][addr_space][data_size][cmd][value][local_addr]";
        case X: return "<start_addr><end_addr>[value] [repeat][local_addr]";
        case Target: return "<enable>[mem_size]";
        default: break;
        }
        break;
    case CmdSet::Vme:
        // The VME forms use an address modifier in place of addr_space and block_len in place of
        // burst_len. The names in brackets are also the keys that ArgumentLine looks up, so a new
        // name needs its entry in ArgumentLines.
        switch (id) {
        case D: return "<start_addr>[am/xam][data_size][block_len][end_addr]";
        // Takes "am" and not "am/xam", which selects the help line for single-cycle address
        // modifiers.
        case M: return "<start_addr>[am][data_size]";
        case W: return "<start_addr>[am/xam][data_size][block_len][slave_select]";
        case F: return "<start_addr><end_addr><value>[am/xam][data_size][block_len][local_addr][slave_select]";
        case Dma: return "<src_addr><dst_addr><transfer_size>[dir][repeat][am/xam][data_size][block_len][start_on_trg][slave_select]";
        // The empty string replaces the two channel arguments of the PCI form, so the help for
        // this set has no "Arguments:" part.
        case DmaAbort: return "";
        case T:
        case C: return "<start_addr><end_addr>[value][repeat][am/xam][data_size][block_len][local_addr]";
        case Q: return "<start_addr><end_addr>[value][dir][repeat][am/xam][data_size][block_len][local_addr][slave_select]";
        case X: return "<start_addr><end_addr>[value][repeat][am/xam][block_len][local_addr]";
        case Intack: return "<irq_lines>";
        case Scan: return "";
        // Up to four address spaces can be given. The repeated name yields a single help line, as
        // ArgumentNames keeps only the first.
        case Target: return "<enable>[vme_base][size][space][space][space][space]";
        case Int: return "<enable><irq_lines>[vector]";
        case Opt: return "<enable>[bus_level][BBSY_release][2eSST_speed][fairness_timer]";
        // The spelling of aribitration_type must stay the same as its key in ArgumentLines. If
        // only one of them changed, the help would show the bare name without an explanation.
        case Optx: return "<enable>[aribitration_type][timeout]";
        case S: return "<start_addr><end_addr>[am/xam][file_name]";
        case L: return "<start_addr><end_addr>[am/xam][slave_select][file_name]";
        default: break;
        }
        break;
    // The syntax in kWords already is that of the PCI set, so nothing is overridden.
    case CmdSet::Pci: break;
    }
    // Reached by each command without an override in its set, for example the script commands,
    // whose syntax is the same everywhere.
    return WordOf(id).syntax;
}

// Gives the text that replaces "%B". Pcix and PcixE2 share one name, so their shared descriptions
// come out alike.
std::string_view BusName(CmdSet set) {
    switch (set) {
    case CmdSet::Host: return "PCIe/PCI";
    case CmdSet::Pci: return "PCI";
    case CmdSet::Pcix:
    case CmdSet::PcixE2: return "PCI-X";
    case CmdSet::Vme: return "VME";
    }
    // Reached only when no case matches; it gives the function a result on every path.
    return "PCI";
}

// Copies the text and puts the bus name in place of each "%B". With "VME", "Fill %B Memory"
// becomes "Fill VME Memory"; text without the mark comes back unchanged.
std::string WithBus(std::string_view text, std::string_view bus) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length test comes before the look at the next character, so a "%" at the very end is
        // copied as it is, and so is one followed by anything but "B".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'B') {
            out.append(bus);
            // Steps onto the "B"; the loop's own increment then moves past it, so the mark is
            // consumed whole.
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Special cases come first and the shared text last. The result is a new string because the bus
// name has to be inserted.
std::string Description(CmdSet set, CmdId id) {
    // The shared text speaks of DMA and interrupt status, but the Host set has neither dma nor int
    // among its commands.
    if (set == CmdSet::Host && id == Refresh) return "Refresh command, refresh the exerciser target status and options.";
    if (set == CmdSet::Vme) {
        // The shared text of optx is about the PCI-X bus. On VME the same command id sets
        // arbitration and timeout, so it needs its own sentence.
        if (id == Optx) return "Extended Options controls arbitration and bus error timeout";
        // The rows of pm and pd have no description. They take the one of m or d with "PCI"
        // inserted, not "VME", since these two commands address the PCI side even in the VME set.
        if (id == Pm) return WithBus(WordOf(M).description, "PCI");
        if (id == Pd) return WithBus(WordOf(D).description, "PCI");
    }
    return WithBus(WordOf(id).description, BusName(set));
}

// The syntax with one blank between its arguments.
std::string SpacedSyntax(std::string_view keyword, std::string_view syntax) {
    // Starts with the keyword and puts a blank before each argument. "d" with
    // "<start_addr>[addr_space]" gives "d <start_addr> [addr_space]"; an empty syntax gives the
    // keyword alone.
    std::string out(keyword);
    // Counts open square brackets only. A "<" does not nest, so it leaves the depth alone.
    int depth = 0;
    for (std::size_t i = 0; i < syntax.size(); ++i) {
        const char c = syntax[i];
        // Blanks in the source string are dropped, since some rows have one between arguments, as
        // in "[value] [repeat]". Keeping it would give two blanks there.
        if (c == ' ') continue;
        const bool opens = c == '<' || c == '[';
        // Outside any square bracket each opening sign begins a new argument. Inside one, a blank
        // is added only after a closing sign, so "[<type><addr><size>]" becomes " [<type> <addr>
        // <size>]" with no blank right after the "[".
        if (opens && depth == 0) out.push_back(' ');
        else if (opens && i > 0 && (syntax[i - 1] == '>' || syntax[i - 1] == ']')) out.push_back(' ');
        // The depth changes only after the blank has been decided, so that an outer "[" is still
        // judged at depth 0 and gets its blank.
        if (c == '[') ++depth;
        if (c == ']') --depth;
        out.push_back(c);
    }
    return out;
}

// The argument names of a syntax string, in order, without repeats.
std::vector<std::string> ArgumentNames(std::string_view syntax) {
    // Collected in order of first appearance, which becomes the order of the help lines.
    // "<enable>[vme_base][size][space][space][space][space]" gives enable, vme_base, size and
    // space.
    std::vector<std::string> names;
    std::string cur;
    bool in = false;
    for (char c : syntax) {
        if (c == '<' || c == '[') {
            in = true;
            // Each opening sign starts the name afresh. In "[<type>" the "[" begins an empty name
            // and the "<" simply begins again, so nested brackets need no depth count.
            cur.clear();
        } else if (c == '>' || c == ']') {
            // Skips the outer "]" of a nested group: the inner ">" has already ended the name, so
            // nothing is left to store.
            if (in && !cur.empty()) {
                bool seen = false;
                // A plain search through the names found so far is enough for such short lists,
                // and the vector keeps their order, which a sorted set would lose.
                for (const std::string& n : names) seen = seen || n == cur;
                if (!seen) names.push_back(cur);
            }
            in = false;
            cur.clear();
        } else if (in) {
            // Only characters between brackets count, so blanks between arguments never get into a
            // name.
            cur.push_back(c);
        }
    }
    return names;
}

// Argument lines of the help texts: "name@set" overrides "name".
const std::map<std::string, std::string, std::less<>>& ArgumentLines() {
    // Built on the first call and kept until the program ends. Keys must match the names in the
    // syntax strings exactly, including case. An "@" key takes effect only if ArgumentLine forms
    // it, so adding one here also needs a branch there. The padding inside the texts lines up the
    // colons and is shown as it stands.
    static const std::map<std::string, std::string, std::less<>> lines = {
        {"start_addr", " start_addr     : Start address, hexadecimal"},
        {"end_addr", " end_addr       : End address, hexadecimal"},
        {"dst_addr", " dst_addr       : Destination address, hexadecimal"},
        {"src_addr", " src_addr       : Source address, hexadecimal"},
        {"local_addr", " local_addr     : Local User Memory address of the data for value l, hexadecimal (default 0)"},
        {"addr_space", " addr_space     : m = Memory (default), i = I/O, c = Configuration"},
        {"addr_space@host", " addr_space     : m = Memory (default), i = I/O"},
        {"data_size", " data_size      : 1, 2, 4 (default) or 8 bytes"},
        {"data_size@dma", " data_size      : 4 (default) or 8 bytes"},
        {"burst_len@dma", " burst_len      : Burst length in data phases, decimal (default 0 = maximum)"},
        {"burst_len", " burst_len      : Burst length in data phases, decimal (default 4, 0 = maximum)"},
        {"block_len", " block_len      : Cycles per block, 1 (default) to 256"},
        {"read_cmd", " read_cmd       : r = Memory Read (default), rl = Read Line, rm = Read Multiple"},
        {"read_cmd@pcix", " read_cmd       : r = Memory Read DWORD (default), rb = Read Block, ra = Alias to Read Block"},
        {"write_cmd", " write_cmd      : w = Memory Write (default), wi = Write and Invalidate"},
        {"write_cmd@pcix", " write_cmd      : w = Memory Write (default), wb = Write Block, wa = Alias to Write Block"},
        {"cmd", " cmd            : a read or write command mnemonic (default r)"},
        {"value", " value          : o = walking one (default), z = walking zero, s = address as data, r = random,"
                  " l = Local User Memory, or a hexadecimal value"},
        {"repeat", " repeat         : Repeat count, decimal (default 1, 0 = forever)"},
        {"bus", " bus            : Bus number, hexadecimal (0 - FF)"},
        {"device", " device         : Device number, hexadecimal (0 - 1F)"},
        {"function", " function       : Function number, hexadecimal (0 - 7, default 0)"},
        {"start_register", " start_register : First DWORD register, hexadecimal (default 0)"},
        {"end_register", " end_register   : Last DWORD register, hexadecimal (default start + 3F)"},
        {"register", " register       : DWORD register, hexadecimal (default 0)"},
        {"channel", " channel        : DMA channel, 1 or 2"},
        {"transfer_size", " transfer_size  : Bytes to transfer, hexadecimal"},
        {"dir", " dir            : pp = bus to bus (default), pl = bus to local, lp = local to bus"},
        {"dir@vme", " dir            : vv = VME to VME (default), vl = VME to local, lv = local to VME (q: r or w)"},
        {"src_incr", " src_incr       : Source address increment, 0 or 1 (default 1)"},
        {"dst_incr", " dst_incr       : Destination address increment, 0 or 1 (default 1)"},
        {"start_on_trg", " start_on_trg   : Start on trigger, 0 (default) or 1"},
        {"dma_ch1", " dma_ch1        : DMA channel to abort, 1 or 2 (default all)"},
        {"dma_ch2", " dma_ch2        : Second DMA channel to abort, 1 or 2"},
        {"data", " data           : Special cycle data, hexadecimal (default 0)"},
        {"read_res_cfg_regs", " read_res_cfg_regs   : Read the resource configuration registers, 0 or 1 (default 1)"},
        {"scan_uninit_bridges", " scan_uninit_bridges : Scan uninitialised bridges, 0 or 1 (default 1)"},
        {"scan_bridges", " scan_bridges   : Scan behind bridges, 0 or 1 (default 1)"},
        {"enable", " enable         : 0 = disable or reset to default, 1 = enable or set"},
        {"pci_base", " pci_base       : Base address of the target window, hexadecimal (default 0)"},
        {"io_shadow_base", " io_shadow_base : I/O shadow base address, hexadecimal"},
        {"mem_size", " mem_size       : 64K (default), 128K, 256K, 512K, 1M, 2M, 4M or 8M"},
        {"irq_line", " irq_line       : Interrupt lines a, b, c and d written together (intexe: one line, 0 stops)"},
        {"irq_lines", " irq_lines      : Interrupt levels 1 to 7 written together"},
        {"vector", " vector         : Interrupt vector, hexadecimal (0 - FF)"},
        {"time_on", " time_on        : Time on in ms (default 20)"},
        {"time_off", " time_off       : Time off in ms (default 30)"},
        {"latency_timer", " latency_timer  : Latency timer, 0 - 255"},
        {"serr", " serr           : Generate SERR#, 0 or 1"},
        {"parity", " parity         : Parity checking, 0 or 1"},
        {"bus_width", " bus_width      : 0 = default, 1 = force 32 bit, 2 = force 64 bit"},
        {"ignore_init_lat", " ignore_init_lat: Ignore initial latency, 0 or 1"},
        {"split_resp_enable", " split_resp_enable: Split response enable, 0 or 1"},
        {"master_retry", " master_retry   : Master retry count, 0 - 255"},
        {"retry_enable", " retry_enable   : Retry enable, 0 or 1 (default 1)"},
        {"retry_delay", " retry_delay    : Retry delay, 0 - 65535 (default 0)"},
        {"decode_speed", " decode_speed   : 3 - 7, B (default), C or SUB"},
        {"wait_states", " wait_states    : Forced wait states, 4 (default) - 15"},
        {"target_term", " target_term    : SpResp (default), Data, TAbort, SDtaPhD, Retry or DNxtADB"},
        {"SpComp_err", " SpComp_err     : None (default) or a split completion error value, hexadecimal 0 - FF"},
        {"DNxtADB_delay", " DNxtADB_delay  : Disconnect on next ADB delay, 1 (default) - 4095"},
        {"PAR_gen", " PAR_gen        : Force PAR, None (default), 0 or 1"},
        {"PAR64_gen", " PAR64_gen      : Force PAR64, None (default), 0 or 1"},
        {"PERR_assert", " PERR_assert    : Assert PERR#, 0 (default) or 1"},
        {"SERR_assert", " SERR_assert    : Assert SERR#, 0 (default) or 1"},
        {"type", " type           : m, mn, m64, mn64 or i"},
        {"addr", " addr           : BAR address, hexadecimal"},
        {"size", " size           : BAR size minus 1, hexadecimal (F and up, all bits 1)"},
        {"size@vme", " size           : Window size in MB, one bit set (default 8)"},
        {"port", " port           : I/O port, 0 - 3"},
        {"value@io", " value          : 0 = low, 1 = high (none: read the port)"},
        {"extended_sync", " extended_sync  : Extended sync, 0 (default) or 1"},
        {"file_name", " file_name      : Name of the file (none: a file dialog asks for it)"},
        {"number_of_times", " number_of_times: Times to run the script (default 1, 0 = forever)"},
        {"silent_mode", " silent_mode    : 0 (default) or 1 (no output but errors)"},
        {"number_of_ms", " number_of_ms   : Milliseconds to wait"},
        {"number_of_loops", " number_of_loops: Number of loops"},
        {"script_comment", " script_comment : Comment text"},
        {"command", " command        : Command to give help for"},
        {"am/xam", " am/xam         : Address modifier mnemonic or code, hexadecimal (default A32sD)"},
        {"am", " am             : Single-cycle address modifier mnemonic or code, hexadecimal (default A32sD)"},
        {"slave_select", " slave_select   : Broadcast slave select, bits 1 - 21 (default 3FFFFE)"},
        {"vme_base", " vme_base       : Base address of the slave window, hexadecimal (default 0)"},
        {"space", " space          : A64, A32, A24 or A16 (default all)"},
        {"bus_level", " bus_level      : Bus request level, 0 - 3"},
        {"BBSY_release", " BBSY_release   : ROR, RWD, ROC or RNE"},
        {"2eSST_speed", " 2eSST_speed    : VERYSLOW, SLOW, MEDIUM, FAST or ULTRAFAST"},
        {"fairness_timer", " fairness_timer : 0 = none, 1 = 20 us, 2 = infinite"},
        {"aribitration_type", " aribitration_type: rr = round robin, p = priority"},
        {"timeout", " timeout        : Bus error time-out in us, 1 - 256"},
    };
    // The map is static, so callers may keep this reference.
    return lines;
}

// Picks the most specific text for an argument: first the variant for the command or set, then the
// general line, then the bare name.
std::string ArgumentLine(CmdSet set, CmdId id, const std::string& name) {
    const auto& lines = ArgumentLines();
    std::string key = name;
    // At most one branch applies, with the command tests ahead of the set tests. Each branch also
    // checks the name, so other arguments move on down the chain: in the VME set, dma's data_size
    // becomes "data_size@dma", while its dir still reaches the last branch and becomes "dir@vme".
    if (id == Io && name == "value") key = "value@io";
    else if (id == Dma && (name == "data_size" || name == "burst_len")) key = name + "@dma";
    else if (set == CmdSet::Host && name == "addr_space") key = "addr_space@host";
    else if ((set == CmdSet::Pcix || set == CmdSet::PcixE2) && (name == "read_cmd" || name == "write_cmd"))
        key = name + "@pcix";
    else if (set == CmdSet::Vme && (name == "dir" || name == "size")) key = name + "@vme";
    // The init statement keeps the iterator local to this test, and the text is returned as a
    // copy.
    if (auto it = lines.find(key); it != lines.end()) return it->second;
    // Matters only if a variant key was formed above but has no entry; the general line is then
    // still better than a bare name.
    if (auto it = lines.find(name); it != lines.end()) return it->second;
    // An argument without any entry still appears in the help, just without an explanation.
    return " " + name;
}

// Builds the help as one string per display line: syntax, description, arguments, then key
// commands. The set and id choose the wording, while keyword, syntax and description are passed
// separately so that BuildSet can show the help of one command under the keyword of another.
std::vector<std::string> HelpLines(CmdSet set, CmdId id, std::string_view keyword, std::string_view syntax,
                                   const std::string& description) {
    // The three help keywords share one fixed text, so keyword, syntax and description are ignored
    // for them and no argument list follows.
    if (id == H || id == Help || id == Question)
        return {"help [command] or ? [<command]", " ", "Gives help for 'command' or list all available commands."};
    // Separator lines hold a single blank and are not empty strings; code that looks for them must
    // compare with " ".
    std::vector<std::string> help{SpacedSyntax(keyword, syntax), " ", description};
    const std::vector<std::string> names = ArgumentNames(syntax);
    // Commands without arguments, such as refresh, get no "Arguments:" heading.
    if (!names.empty()) {
        help.emplace_back(" ");
        help.emplace_back("Arguments:");
        for (const std::string& n : names) help.push_back(ArgumentLine(set, id, n));
    }
    // Looks up the keys by id, not by keyword. The help of pm is built with the id of m and so
    // gets the Modify keys.
    switch (WordOf(id).keys) {
    case Keys::Display:
        help.insert(help.end(), {" ", "Key Commands:", " Next area         n or CR", " Previous area     p",
                                 " Same area         s", " Quit              q"});
        break;
    case Keys::Modify:
        help.insert(help.end(), {" ", "Key Commands:", " Next address      n or CR", " Previous address  p",
                                 " Same address      s", " New address       <addr>/", " New value         <value>",
                                 " Quit              q"});
        break;
    case Keys::None: break;
    }
    return help;
}

// Makes one line of the command list, with the dash in a fixed column so that the texts line up.
std::string OverviewLine(std::string_view keyword, const std::string& text) {
    std::string line = "   ";
    line.append(keyword);
    // The blank is added before the length is tested, so even a long keyword is followed by at
    // least one. "d" makes 4 characters and is filled up to 14; "user_input" makes 13 and gets
    // exactly one blank, which puts its dash in the same column. A longer keyword would push its
    // dash to the right.
    do line.push_back(' ');
    while (line.size() < 14);
    return line + "- " + text;
}

// Lists the commands by purpose, in an order of its own that is independent of the order arrays. A
// command named here but absent from the set's order array would be listed without having an entry
// in the table.
std::vector<std::string> BuildOverview(CmdSet set) {
    // The local memory commands are the same for each set, so they are filled in here, while the
    // switch fills the master and misc groups.
    std::vector<CmdId> master, local{Ld, Lm, Lf, Lc, Ll, Ls}, misc;
    // The script group is also common to all sets.
    const std::vector<CmdId> script{RecStart, RecStop, Dls, Run, Wait, Pause, Loop, End, Show, Comment};
    switch (set) {
    case CmdSet::Host:
        master = {D, Cd, M, Cm, W, Cw, F, T, C, Q, X, L, S, Scan, Retrain, Rcl};
        misc = {Target, UserInput, Refresh};
        break;
    case CmdSet::Pci:
    case CmdSet::Pcix:
        master = {D, Cd, M, Cm, W, Cw, F, T, C, Q, X, Intack, Special, L, S, Dma, DmaAbort, Scan, Rcl};
        misc = {Target, Int, Intexe, Opt, Io, UserInput, Refresh};
        break;
    // The master group equals that of Pci and Pcix; only Bar and Optx are added, both under misc.
    // A change to the shared master commands has to be made in both cases.
    case CmdSet::PcixE2:
        master = {D, Cd, M, Cm, W, Cw, F, T, C, Q, X, Intack, Special, L, S, Dma, DmaAbort, Scan, Rcl};
        misc = {Bar, Target, Int, Intexe, Opt, Optx, Io, UserInput, Refresh};
        break;
    // Intack is listed under misc here, not under master as in the PCI sets, and the config
    // commands are absent.
    case CmdSet::Vme:
        master = {D, M, W, F, T, C, Q, X, L, S, Dma, DmaAbort, Scan, Rcl};
        misc = {Target, Int, Intack, Opt, Optx, Io, UserInput, Refresh};
        break;
    }
    // The PCI-X sets use a tighter layout: no blank line after the heading, after the help line or
    // at the very end. Blank lines between the groups remain.
    const bool compact = set == CmdSet::Pcix || set == CmdSet::PcixE2;
    const std::string bus(BusName(set));
    std::vector<std::string> lines{"Available commands are:"};
    if (!compact) lines.emplace_back(" ");
    // Stands for h, help and ? together. Their rows have no overview text, so the line is written
    // out here.
    lines.push_back(OverviewLine("help", "Gives help for 'command' or list all available commands."));
    if (!compact) lines.emplace_back(" ");
    // Adds a title and one line per command to the list. It works on lines, bus, set and compact
    // by reference, so it may be used only within this call.
    auto group = [&](const char* title, const std::vector<CmdId>& ids, bool last) {
        lines.emplace_back(title);
        for (CmdId id : ids) {
            std::string text = WithBus(WordOf(id).overview, bus);
            // The shared overview text does not say what optx controls on VME, so this set
            // replaces it.
            if (set == CmdSet::Vme && id == Optx) text = "VME system controller parameters";
            lines.push_back(OverviewLine(WordOf(id).keyword, text));
        }
        // Leaves out the blank line only after the last group of a compact list; each other group
        // is followed by one.
        if (!last || !compact) lines.emplace_back(" ");
    };
    group(" Master commands:", master, false);
    group(" Local commands:", local, false);
    group(" Misc commands:", misc, false);
    // Must stay the last call, since its final argument marks the end of the list for the blank
    // line rule.
    group(" Script commands:", script, true);
    return lines;
}

// Assembles one complete table: choose the order, build an entry per command, then add the
// overview. It depends on nothing but its argument and the constant tables.
CommandSetTable BuildSet(CmdSet set) {
    CommandSetTable table{set, {}, {}};
    std::vector<CmdId> order;
    switch (set) {
    case CmdSet::Host: order.assign(std::begin(kHostOrder), std::end(kHostOrder)); break;
    case CmdSet::Pci:
    case CmdSet::Pcix: order.assign(std::begin(kPciOrder), std::end(kPciOrder)); break;
    case CmdSet::PcixE2:
        order.assign(std::begin(kPciOrder), std::end(kPciOrder));
        // Appended after the copy, so these two come at the end of the set, behind Io, and the
        // shared array stays unchanged for Pci and Pcix.
        order.push_back(Bar);
        order.push_back(Optx);
        break;
    case CmdSet::Vme: order.assign(std::begin(kVmeOrder), std::end(kVmeOrder)); break;
    }
    for (CmdId id : order) {
        // Keyword, display name and code come straight from the shared row and are the same in
        // each set; only syntax, description and help vary.
        const Word& w = WordOf(id);
        CommandEntry e;
        e.id = id;
        e.keyword = w.keyword;
        e.displayName = w.displayName;
        e.code = w.code;
        // Syntax and description have to be set before the help is built, because the general case
        // below reads both from the entry.
        e.syntax = SyntaxOverride(set, id);
        e.description = Description(set, id);
        if (set == CmdSet::Vme && (id == Pm || id == Pd)) {
            // The PCI set's help of m and d under their own keyword.
            const CmdId as = id == Pm ? M : D;
            // Passing the PCI set and the id of m or d makes ArgumentLine and the key block choose
            // the PCI wording, while the first help line still shows pm or pd.
            e.help = HelpLines(CmdSet::Pci, as, w.keyword, WordOf(as).syntax, WithBus(WordOf(as).description, "PCI"));
        } else {
            e.help = HelpLines(set, id, w.keyword, e.syntax, e.description);
        }
        // The entry is moved because it holds several strings and a list; it is not used again in
        // this round of the loop.
        table.commands.push_back(std::move(e));
    }
    // Built from the set alone, so it does not depend on the entries added above.
    table.overview = BuildOverview(set);
    return table;
}

} // namespace

// The entry point for other code. The reference stays valid until the static tables are destroyed
// at program exit, and the tables are constant, so callers can share them.
const CommandSetTable& CommandSetOf(CmdSet set) {
    // All sets are built together on the first call, and the language guarantees that this happens
    // once even when several threads arrive at the same time. The initialisers must stand in the
    // order of the CmdSet values, because the value is used as the index below.
    static const std::array<CommandSetTable, kCmdSetCount> sets = {
        BuildSet(CmdSet::Host), BuildSet(CmdSet::Pci), BuildSet(CmdSet::Pcix), BuildSet(CmdSet::PcixE2),
        BuildSet(CmdSet::Vme)};
    // There is no range check, so the argument must be one of the sets built above.
    return sets[static_cast<std::size_t>(set)];
}

} // namespace exer
