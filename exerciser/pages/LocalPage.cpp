/*
 * Runs the six local memory pages from two tables, one of descriptors and one of defaults. The
 * control texts are the working values: the rules parse them, correct them and write them back as
 * hex. OnInitDialog fills the controls, later edits reach the rules through OnKillFocus,
 * OnSelChange and OnTextChanged, and OnExecute builds the command line. SetInteractive narrows the
 * page to the prompted fields, whose answers leave through OnReturnKey as steps.
 */
#include "exerciser/pages/LocalPage.h"

#include "exerciser/pages/PageNumbers.h"

#include <algorithm>

namespace exer::pages {

namespace {

constexpr int kStartLabel = 1645, kStart = 1646, kEnd = 1648, kDest = 1650, kSize = 1652, kOutput = 1654,
              kValueLabel = 1655, kValue = 1656, kFile = 1658;

constexpr const char kSizes[] = "1 Byte\n2 Bytes\n4 Bytes\n8 Bytes\n";
constexpr const char kOutputs[] = "Value\nWalking Zero\nWalking One\nAddress As Data\nRandom\n";

// Each input with its label.
constexpr std::array<std::uint32_t, 14> States(std::initializer_list<int> inputs) {
    std::array<std::uint32_t, 14> s{};
    for (auto& v : s) v = 1;
    for (int i : inputs) {
        s[static_cast<std::size_t>(i - kLocalFirstControl)] = 0;
        // An input's label has the id just below it: kStart 1646 clears index 1 and its label 1645
        // index 0.
        s[static_cast<std::size_t>(i - 1 - kLocalFirstControl)] = 0;
    }
    return s;
}

// The entries stand in LocalKind order and kDefaults follows the same order, so one index picks a
// matching pair.
const std::array<LocalPageDescriptor, kLocalKindCount> kDescriptors = {{
    {kLocalDisplay, "Display", States({kStart, kSize}), kSizes, nullptr, "ld"},
    {kLocalModify, "Modify", States({kStart, kSize}), kSizes, nullptr, "lm"},
    {kLocalFill, "Fill", States({kStart, kEnd, kSize, kOutput, kValue}), kSizes, kOutputs, "lf"},
    {kLocalCopy, "Copy", States({kStart, kEnd, kDest}), nullptr, nullptr, "lc"},
    {kLocalLoadMemory, "Load Memory", States({kStart, kEnd, kFile}), nullptr, nullptr, "ll"},
    {kLocalSaveMemory, "Save Memory", States({kStart, kEnd, kFile}), nullptr, nullptr, "ls"},
}};

constexpr LocalPageDefaults Defaults(bool display) {
    LocalPageDefaults d;
    // Display opens on a 256-byte window, 0 to FF; the other pages start with an end of 0.
    if (display) d.end = 0xFF;
    return d;
}

const std::array<LocalPageDefaults, kLocalKindCount> kDefaults = {Defaults(true), Defaults(false), Defaults(false),
                                                                  Defaults(false), Defaults(false), Defaults(false)};

// Turns a byte count into its index in kSizes, rounding down: 4 gives 2, and both 0 and 1 give 0.
int Log2(std::uint32_t bytes) {
    int i = 0;
    while (bytes > 1) {
        bytes >>= 1;
        ++i;
    }
    return i;
}

} // namespace

const std::array<LocalPageDescriptor, kLocalKindCount>& LocalDescriptors() { return kDescriptors; }
const std::array<LocalPageDefaults, kLocalKindCount>& LocalDefaults() { return kDefaults; }

LocalPage::LocalPage(const LocalPageDescriptor& descriptor, const LocalPageDefaults& defaults, bool smallMemory)
    : descriptor_(descriptor), defaults_(defaults), size_(smallMemory ? kSmallLocalMemory : kBoardLocalMemory) {
    title_ = descriptor.title;
    // All fourteen controls are added even where the page hides them, because ApplyStates and
    // SetInteractive go through the whole id range without asking whether a control exists.
    Add(1645, CtlKind::Label, "&Start Address ");
    Add(kStart, CtlKind::HexReturn);
    Add(1647, CtlKind::Label, "&End Address ");
    Add(kEnd, CtlKind::Hex);
    Add(1649, CtlKind::Label, "&Dst Address");
    Add(kDest, CtlKind::Hex);
    Add(1651, CtlKind::Label, "Data Si&ze");
    Add(kSize, CtlKind::List);
    Add(1653, CtlKind::Label, "&Output Type");
    Add(kOutput, CtlKind::List);
    Add(kValueLabel, CtlKind::Label, "Data &Value ");
    Add(kValue, CtlKind::HexReturn);
    Add(1657, CtlKind::Label, "&File");
    Add(kFile, CtlKind::File);
}

void LocalPage::ApplyStates() {
    for (int id = kLocalFirstControl; id <= kLocalLastControl; ++id) {
        const std::uint32_t s = descriptor_.states[static_cast<std::size_t>(id - kLocalFirstControl)];
        C(id).shown = s != 1;
        C(id).enabled = s != 1 && s != 2;
    }
}

void LocalPage::ApplyAddressLimits() {
    // Small memory of 8192 bytes ends at 1FFF and needs four digits; the board's 0x800000 bytes
    // end at 7FFFFF and need six.
    const int limit = size_ < 0x10000 ? 4 : 6;
    for (int id : {kStart, kEnd, kDest}) C(id).limit = limit;
}

void LocalPage::OnInitDialog() {
    // Order matters here: the lists are filled before their selections, and the size selection is
    // set before DataSizeRule reads it. OutputTypeRule comes after ApplyStates, which would
    // otherwise enable the value again.
    ApplyStates();
    SetItems(kSize, descriptor_.sizes);
    SetItems(kOutput, descriptor_.outputs);
    C(kSize).sel = C(kSize).items.empty() ? -1 : Log2(defaults_.dataSize);
    C(kOutput).sel = C(kOutput).items.empty() ? -1 : static_cast<int>(defaults_.output);
    C(kStart).text = WriteHex(defaults_.start);
    C(kEnd).text = WriteHex(defaults_.end);
    C(kDest).text = WriteHex(defaults_.destination);
    C(kValue).text = WriteHex(defaults_.value);
    C(kFile).text = defaults_.file;
    // Remembering the default name keeps FileRule from treating it as a new choice and probing it.
    lastFile_ = defaults_.file;
    ApplyAddressLimits();
    DataSizeRule();
    OutputTypeRule();
}

void LocalPage::SetMemorySize(std::uint32_t bytes) {
    // Texts already entered stay as they are; the new bound takes effect when an address rule next
    // runs.
    size_ = bytes;
    ApplyAddressLimits();
}

int LocalPage::SizeBytes() const {
    const int sel = C(kSize).sel;
    // Pages without a size list count as 4 bytes; otherwise the index is the power of two, so
    // index 3 gives 8.
    return sel < 0 ? 4 : 1 << sel;
}

void LocalPage::DataSizeRule() {
    // Two hex digits per byte: choosing 2 Bytes leaves room for four digits.
    const std::size_t digits = static_cast<std::size_t>(2 * SizeBytes());
    C(kValue).text = KeepLast(C(kValue).text, digits);
    C(kValue).limit = static_cast<int>(digits);
}

void LocalPage::OutputTypeRule() {
    // The value is typed in just for output type 0; the other types generate their own pattern. A
    // page without an output list keeps its value enabled.
    const bool value = C(kOutput).items.empty() || C(kOutput).sel == 0;
    if (Hidden(kValue)) return;
    Enable(kValueLabel, value);
    Enable(kValue, value);
}

void LocalPage::StartRule() {
    const std::uint64_t mask = Mask();
    // The field just left wins: start is held to the last address and end is pushed up to it. With
    // 8192 bytes, start 3000 and end 10 both become 1FFF.
    std::uint64_t s = std::min<std::uint64_t>(Hex32Or0(C(kStart).text), mask);
    std::uint64_t e = Hex32Or0(C(kEnd).text);
    switch (Kind()) {
    case kLocalDisplay: case kLocalFill: case kLocalCopy:
        if (e < s) e = s;
        break;
    case kLocalLoadMemory: case kLocalSaveMemory:
        s &= ~std::uint64_t(3);
        // Start is already a multiple of 4, so rounding the larger value down cannot bring end
        // below it.
        e = std::max(e, s) & ~std::uint64_t(3);
        break;
    default:
        C(kStart).text = WriteHex(s);
        return;
    }
    C(kStart).text = WriteHex(s);
    C(kEnd).text = WriteHex(e);
}

void LocalPage::EndRule() {
    const std::uint64_t mask = Mask();
    std::uint64_t e = std::min<std::uint64_t>(Hex32Or0(C(kEnd).text), mask);
    std::uint64_t s = Hex32Or0(C(kStart).text);
    switch (Kind()) {
    case kLocalDisplay: case kLocalFill: case kLocalCopy:
        // Mirrors StartRule: the end just entered stands and start is pulled down to it.
        if (s > e) s = e;
        break;
    case kLocalLoadMemory: case kLocalSaveMemory:
        // Both are rounded down to a multiple of 4, which keeps their order: start 105 and end 102
        // both become 100.
        s = std::min(s, e) & ~std::uint64_t(3);
        e &= ~std::uint64_t(3);
        break;
    default:
        C(kEnd).text = WriteHex(e);
        return;
    }
    C(kStart).text = WriteHex(s);
    C(kEnd).text = WriteHex(e);
}

void LocalPage::FileRule() {
    const std::string name = C(kFile).text;
    const bool changed = !name.empty() && name != lastFile_;
    // Recorded even when the probe below fails, so losing focus after typing does not read the
    // same file again. Clearing the name is recorded too, so entering it anew probes once more.
    lastFile_ = name;
    if (!changed || !reader_) return;
    const std::optional<std::string> head = reader_(name);
    if (!head) return;
    const std::optional<MemoryFileRange> r = ProbeMemoryFileHeader(*head, false);
    if (!r) return;
    const std::uint64_t mask = Mask();
    // The start is wrapped into local memory and the length kept: with mask 7FFFFF, a file range
    // of 80001000 to 800010FF becomes 1000 to 10FF.
    const std::uint64_t start = r->start & mask;
    const std::uint64_t length = r->end - r->start;
    std::uint64_t end = start + length;
    // A range that runs backwards or past the memory ends at the last address.
    if (end < start || end > mask || end > 0xFFFFFFFFu) end = mask;
    C(kStart).text = WriteHex(start);
    C(kEnd).text = WriteHex(end);
}

void LocalPage::OnKillFocus(int id) {
    switch (id) {
    case kStart: StartRule(); break;
    case kEnd: EndRule(); break;
    case kDest: C(kDest).text = WriteHex(std::min<std::uint64_t>(Hex32Or0(C(kDest).text), Mask())); break;
    case kFile: FileRule(); break;
    default: break;
    }
}

void LocalPage::OnSelChange(int id) {
    if (id == kSize) DataSizeRule();
    else if (id == kOutput) OutputTypeRule();
}

void LocalPage::OnTextChanged(int id) {
    if (id == kFile) FileRule();
}

void LocalPage::OnCommand(int command) {
    switch (command) {
    case kCmdExecute: OnExecute(); break;
    case kCmdSame: Step(524, " "); break;
    case kCmdNext: Step(525, " "); break;
    case kCmdPrev: Step(526, " "); break;
    case kCmdQuit: Step(527, " "); break;
    default: break;
    }
}

void LocalPage::OnReturnKey(int id) {
    if (!interactive_ || (Kind() != kLocalDisplay && Kind() != kLocalModify)) return;
    const std::string& text = C(id).text;
    if (id == kStart) {
        // Return on an empty field sends the same step as kCmdNext; a filled one sends its text,
        // as 528 for an address and 529 for a value.
        if (text.empty()) Step(525, " ");
        else Step(528, Upper(text));
    } else if (id == kValue) {
        if (text.empty()) Step(525, " ");
        else Step(529, Upper(text));
    }
}

void LocalPage::OnExecute() {
    // The four numbers are rewritten as plain hex in the controls too, so the page shows what the
    // line contains. Unreadable text becomes 0.
    const std::string start = WriteHex(Hex64Or0(C(kStart).text));
    const std::string value = WriteHex(Hex64Or0(C(kValue).text));
    const std::string end = WriteHex(Hex64Or0(C(kEnd).text));
    const std::string dest = WriteHex(Hex64Or0(C(kDest).text));
    C(kStart).text = start;
    C(kValue).text = value;
    C(kEnd).text = end;
    C(kDest).text = dest;
    const int bytes = SizeBytes();
    // The flags given to JoinDropping mark arguments that equal the page's default and may be left
    // out.
    const bool sizeDefault = static_cast<std::uint32_t>(bytes) == defaults_.dataSize;
    const std::string cmd = descriptor_.command;
    const std::string size = std::to_string(bytes);
    std::string line;
    switch (Kind()) {
    case kLocalDisplay:
    case kLocalModify: line = JoinDropping({cmd, start, size}, {false, false, sizeDefault}); break;
    case kLocalFill: {
        // Indexed like kOutputs: Walking One is entry 2 and sends "o". Entry 0, or no selection,
        // sends the typed value.
        static const char* const kPattern[] = {"", "z", "o", "s", "r"};
        const int out = C(kOutput).sel;
        const std::string v = out <= 0 || out > 4 ? value : kPattern[out];
        line = JoinDropping({cmd, start, end, v, size}, {false, false, false, false, sizeDefault});
        break;
    }
    case kLocalCopy: line = cmd + " " + start + " " + end + " " + dest; break;
    default: line = cmd + " " + start + " " + end + " " + C(kFile).text; break;
    }
    // With no memory allocated the user gets a message and nothing is sent, though the texts have
    // been normalised by then.
    if (size_ == 0) {
        Message("Use Target command to allocate local memory.", "No local memory is allocated!", 0x40);
        return;
    }
    Execute(line);
}

void LocalPage::SetInteractive(bool addressShown, bool valueShown, const std::string& addressText,
                               const std::string& valueText, bool interactive) {
    interactive_ = interactive;
    if (addressShown || valueShown) {
        // Everything is disabled first, then the prompted pairs are shown and enabled, even where
        // the descriptor hides them, such as the value on Display.
        for (int id = kLocalFirstControl; id <= kLocalLastControl; ++id) {
            C(id).shown = !Hidden(id);
            C(id).enabled = false;
        }
        if (addressShown) {
            ShowEnable(kStartLabel, true);
            ShowEnable(kStart, true);
            // The prompt's address is wrapped rather than clamped: with mask 1FFF, 2010 shows as
            // 10. Unreadable text leaves the old start.
            if (const auto a = ReadHex64(addressText)) C(kStart).text = WriteHex(*a & Mask());
        }
        if (valueShown) {
            ShowEnable(kValueLabel, true);
            ShowEnable(kValue, true);
            C(kValue).text = KeepLast(valueText, static_cast<std::size_t>(2 * SizeBytes()));
        }
        // When both fields are prompted, the value takes the focus.
        if (interactive) RequestFocus(valueShown ? kValue : kStart);
    } else {
        // Restores the descriptor's states first, then lets the rules narrow them again.
        ApplyStates();
        DataSizeRule();
        OutputTypeRule();
    }
}

} // namespace exer::pages
