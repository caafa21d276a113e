/*
 * Turns command records into rows of cell texts and back, and keeps the cells of a row consistent
 * while they are edited. FillRow builds the choices, texts and disabled flags, the Update rules
 * adjust them after a change, and ReadRow makes a record of the result. The rules share no state
 * but the row itself: each reads the command cell, and some read cells that another rule has just
 * written, so their order matters. Cell texts are compared literally with the choices, so a
 * changed wording in the tables must be changed here too.
 */
#include "exerciser/commandlist/CommandListRow.h"

#include "platform/Text.h"

#include <algorithm>
#include <cinttypes>

namespace cmdlist {

namespace {

void Enable(CommandListCell& c) {
    c.disabled = false;
    c.readOnly = false;
}
void Disable(CommandListCell& c) {
    c.disabled = true;
    c.readOnly = true;
}

int CommandPosition(const CommandListRow& row) { return GetDropListIndex(row[kColCommand]); }

// List positions are powers of two: position 0 gives 1 byte, position 3 gives 8. A text off the
// list counts as 4 bytes.
std::uint32_t SizeBytes(const CommandListRow& row) {
    const int p = GetDropListIndex(row[kColSize]);
    return p < 0 ? 4u : 1u << p;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// A command text off the list is treated as the default command, so the callers get a valid code.
std::uint32_t VmeCode(const CmdListBus& bus, int position) {
    return position < 0 ? GetCommandCode(bus.Kind(), DefaultCommandPosition(bus.Kind()))
                        : GetCommandCode(bus.Kind(), static_cast<std::uint32_t>(position));
}

std::string HexText(std::uint64_t v) { return plat::Format("%" PRIX64, v); }

} // namespace

int GetDropListIndex(const CommandListCell& cell) {
    const auto it = std::find(cell.choices.begin(), cell.choices.end(), cell.text);
    return it == cell.choices.end() ? -1 : static_cast<int>(it - cell.choices.begin());
}

// Stops at the first character that is no hex digit, so "1F G2" gives 0x1F. With more than 16
// significant digits the upper ones are shifted out.
std::uint64_t ReadHex(const std::string& text) {
    std::uint64_t v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else break;
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return v;
}

std::string Hex(std::uint64_t value) { return HexText(value); }

CommandListRow FillRow(const CmdListBus& bus, const VmeExerciserDmaCommand_T& r) {
    const ListKind kind = bus.Kind();
    const bool vme = kind == ListKind::kVme;
    CommandListRow row;
    row[kColStart].text = HexText(r.startAddress);
    row[kColEnd].text = HexText(r.endAddress);

    const auto& commands = CommandChoices(kind);
    // A position beyond the table falls back to the default, which also keeps the index below in
    // range.
    const int pos = r.command < commands.size() ? static_cast<int>(r.command)
                                                : static_cast<int>(DefaultCommandPosition(kind));
    row[kColCommand].choices = commands;
    row[kColCommand].text = commands[static_cast<std::size_t>(pos)];

    CommandListCell& burst = row[kColBurst];
    burst.text = HexText(r.burstLength);
    // VME commands that are no block commands have a burst of 1 and host lists one of 4, whatever
    // the record says.
    if (vme && !IsBlockCommand(VmeCode(bus, pos))) {
        burst.text = "1";
        Disable(burst);
    } else if (kind == ListKind::kHost) {
        burst.text = "4";
        Disable(burst);
    }

    CommandListCell& size = row[kColSize];
    const bool dword = IsDwordCommand(kind, pos);
    size.choices = DataSizeChoices(!dword && (vme || bus.wide));
    if (vme && !dword) {
        size.choices = DataSizeChoices(true);
        Disable(size);
    }
    // A size position beyond the shorter list is clamped to its last entry.
    const int sp = std::min<int>(DataSizePosition(r.dataSize), static_cast<int>(size.choices.size()) - 1);
    size.text = size.choices[static_cast<std::size_t>(sp)];

    CommandListCell& type = row[kColType];
    std::uint32_t dataType = r.dataType;
    bool readToLocal = r.readToLocal != 0;
    const bool read = IsReadCommand(kind, pos);
    if (vme) {
        type.choices = IsBroadcast(kind, pos) ? VmeWriteTypeChoices() : VmeTypeChoices();
    } else if (read) {
        type.choices = ReadTypeChoices();
        type.text = readToLocal ? "Local Memory" : "Discard Data";
    } else if (IsSpecialCycle(kind, pos)) {
        // Set in the local copy too, because the value cell below tests it for 4.
        dataType = 4;
        type.choices = WriteTypeChoices();
        type.text = "Value";
        Disable(type);
    } else {
        type.choices = WriteTypeChoices();
    }
    // A data type beyond the list shows entry 4 instead of reading past the end.
    if (vme || (!read && !IsSpecialCycle(kind, pos)))
        type.text = type.choices[dataType < type.choices.size() ? dataType : 4];

    CommandListCell& value = row[kColValue];
    // One cell serves two fields: data type 4 shows the value, data type 5 or a read to local
    // memory shows the local address, and otherwise the cell is disabled.
    if (vme || !read) {
        if (dataType == 4) value.text = HexText(r.value);
        else if (dataType != 5 && !readToLocal) Disable(value);
        else value.text = HexText(r.localAddress);
    } else if (readToLocal) {
        value.text = HexText(r.localAddress);
    } else {
        Disable(value);
    }

    if (vme) {
        CommandListCell& slave = row[kColSlave];
        slave.text = HexText(r.slaveSelect);
        if (!IsBroadcast(kind, pos)) {
            slave.text.clear();
            Disable(slave);
        }
    }
    return row;
}

// Starts from the default record and overwrites what the cells supply, so an unmatched command or
// size keeps its default. The command is read before the type, because it decides what a type
// position means.
VmeExerciserDmaCommand_T ReadRow(const CmdListBus& bus, const CommandListRow& row,
                                 const VmeExerciserDmaCommand_T* base) {
    const ListKind kind = bus.Kind();
    const bool vme = kind == ListKind::kVme;
    VmeExerciserDmaCommand_T r = DefaultCommand(vme);
    r.startAddress = ReadHex(row[kColStart].text);
    r.endAddress = ReadHex(row[kColEnd].text);
    r.burstLength = static_cast<std::uint32_t>(ReadHex(row[kColBurst].text));
    // A disabled slave select cell shows nothing; the row keeps its mask.
    if (vme && !row[kColSlave].text.empty()) r.slaveSelect = static_cast<std::uint32_t>(ReadHex(row[kColSlave].text));
    else if (vme && base) r.slaveSelect = base->slaveSelect;
    const int pos = CommandPosition(row);
    if (pos >= 0) r.command = static_cast<std::uint32_t>(pos);
    const int sp = GetDropListIndex(row[kColSize]);
    if (sp >= 0) r.dataSize = 1u << sp;
    // Tests the record's command and not the cell's position, so an unmatched text is judged as
    // the default command.
    const bool read = IsReadCommand(kind, static_cast<int>(r.command));
    const int tp = GetDropListIndex(row[kColType]);
    if (!vme && read) {
        r.dataType = base ? base->dataType : r.dataType;
        // In the list of reads, position 1 means local memory.
        r.readToLocal = tp == 1;
    } else {
        r.dataType = tp >= 0 ? static_cast<std::uint32_t>(tp) : 4u;
        // VME type 7 reads to local memory: with "1000" in the value cell, readToLocal becomes 1
        // and localAddress 0x1000.
        r.readToLocal = vme && r.dataType == 7;
    }
    if (r.dataType == 4) r.value = ReadHex(row[kColValue].text);
    if (r.dataType == 5 || r.readToLocal) r.localAddress = static_cast<std::uint32_t>(ReadHex(row[kColValue].text));
    return r;
}

// Outside VME the burst length drives the size, and on VME the command does. Run this before the
// burst and value rules, which read the size cell.
void UpdateDataSize(const CmdListBus& bus, CommandListRow& row) {
    const ListKind kind = bus.Kind();
    const int pos = CommandPosition(row);
    CommandListCell& size = row[kColSize];
    const bool dword = IsDwordCommand(kind, pos);
    size.choices = DataSizeChoices(!dword && bus.wide);
    // A list of three has no 8-byte entry, so that text would match no choice.
    if (size.choices.size() == 3 && size.text == "8 Bytes") size.text = "4 Bytes";
    if (kind != ListKind::kVme) {
        std::uint64_t b = ReadHex(row[kColBurst].text);
        if (IsConfigCommand(kind, pos)) {
            Disable(size);
            // Stands in for the burst cell, so that a configuration command ends up with 4 bytes;
            // the cell itself is left to UpdateBurstLength.
            b = 4;
        } else {
            Enable(size);
        }
        // A burst above 4 leaves the chosen size alone.
        if (b == 1) size.text = "1 Byte";
        else if (b == 2) size.text = "2 Bytes";
        else if (b == 0 || b == 3 || b == 4) size.text = "4 Bytes";
    } else if (dword) {
        size.choices = DataSizeChoices(false);
        if (size.text == "8 Bytes") size.text = "4 Bytes";
        Enable(size);
        // A VME burst above 1 needs at least 4 bytes. Without this step UpdateBurstLength would
        // see the small size and put the burst back to 1.
        if (ReadHex(row[kColBurst].text) > 1 && (size.text == "1 Byte" || size.text == "2 Bytes")) size.text = "4 Bytes";
    } else {
        size.choices = DataSizeChoices(true);
        Disable(size);
        size.text = "8 Bytes";
    }
}

void UpdateBurstLength(const CmdListBus& bus, CommandListRow& row) {
    const ListKind kind = bus.Kind();
    const int pos = CommandPosition(row);
    CommandListCell& burst = row[kColBurst];
    const std::uint64_t n = SizeBytes(row);
    std::uint64_t b = ReadHex(burst.text);
    if (kind != ListKind::kVme) {
        if (IsConfigCommand(kind, pos)) Disable(burst);
        else Enable(burst);
        // A 1 or 2 byte size forces a burst of the same number; otherwise 1 to 3 are raised to 4,
        // and 0 is kept.
        if (n == 1 || n == 2) {
            b = n;
        } else {
            if (b >= 1 && b <= 3) b = 4;
            if (b > 4 && IsDwordCommand(kind, pos)) b = 4;
        }
        // Rounds down to a multiple of the size: "1E" (30) with 4 bytes becomes 28, shown as "1C".
        if (bus.busType == 0) b -= b % n;
    } else if (IsBlockCommand(VmeCode(bus, pos))) {
        Enable(burst);
        // Sizes below 4 bytes allow single transfers only, and 0 becomes 1.
        if (n < 4 || b == 0) b = 1;
        b = std::min<std::uint64_t>(b, 256);
        // 2eSST bursts are made even by rounding up, 5 to 6. The limit of 256 is even, so 255
        // still ends within it.
        if (Is2eSSTCommand(VmeCode(bus, pos)) && (b & 1)) ++b;
    } else {
        Disable(burst);
        b = 1;
    }
    burst.text = HexText(b);
}

void UpdateDataType(const CmdListBus& bus, CommandListRow& row) {
    const ListKind kind = bus.Kind();
    const int pos = CommandPosition(row);
    CommandListCell& type = row[kColType];
    if (kind == ListKind::kVme) {
        Enable(type);
        if (IsBroadcast(kind, pos)) {
            type.choices = VmeWriteTypeChoices();
            // The broadcast list is for writes, so a read text left from the previous command is
            // replaced.
            if (type.text.find("Read") != std::string::npos) type.text = "Write Value";
        } else {
            type.choices = VmeTypeChoices();
        }
    } else if (IsReadCommand(kind, pos)) {
        Enable(type);
        type.choices = ReadTypeChoices();
        // A text left from a write that this list lacks falls back to discarding the data.
        if (!Contains(type.choices, type.text)) type.text = "Discard Data";
    } else if (IsSpecialCycle(kind, pos)) {
        type.choices = WriteTypeChoices();
        Disable(type);
        type.text = "Value";
    } else {
        Enable(type);
        type.choices = WriteTypeChoices();
        if (type.text == "Discard Data") type.text = "Value";
    }
}

// Reduces the type to 4 for a value, 5 for a local address, or anything else for no entry. It
// depends on the type and size cells, so the rules for those must have run.
void UpdateValueCell(const CmdListBus& bus, CommandListRow& row) {
    const ListKind kind = bus.Kind();
    int k = GetDropListIndex(row[kColType]);
    if (kind == ListKind::kVme) {
        // Type 7 takes a local address just as type 5 does.
        if (k == 7) k = 5;
    } else if (IsReadCommand(kind, CommandPosition(row))) {
        // The list of reads has its own positions: 1 is local memory, and any other leaves the
        // cell empty.
        k = k == 1 ? 5 : -1;
    }
    CommandListCell& value = row[kColValue];
    if (k == 4) {
        if (value.text.empty()) value.text = "0";
        Enable(value);
        const std::size_t digits = 2 * SizeBytes(row);
        // Two digits a byte, keeping the low ones: with 2 bytes "12345678" becomes "5678".
        if (value.text.size() > digits) value.text = value.text.substr(value.text.size() - digits);
    } else if (k == 5) {
        if (value.text.empty()) value.text = "0";
        Enable(value);
        // Keeps the low 23 bits, so "800010" becomes "10".
        value.text = HexText(ReadHex(value.text) & 0x7FFFFF);
    } else {
        value.text.clear();
        Disable(value);
    }
}

void UpdateSlaveSelect(const CmdListBus& bus, CommandListRow& row) {
    if (!bus.IsVme()) return;
    CommandListCell& slave = row[kColSlave];
    if (IsBroadcast(bus.Kind(), CommandPosition(row))) {
        Enable(slave);
        // The default mask sets bits 1 to 21 and leaves bit 0 clear. A mask typed earlier is gone
        // once the row has had a command that is no broadcast, because the text is cleared below.
        if (slave.text.empty()) slave.text = "3FFFFE";
    } else {
        slave.text.clear();
        Disable(slave);
    }
}

void OnColumnChanged(const CmdListBus& bus, CommandListRow& row, int col) {
    switch (col) {
    case kColCommand:
        // Size comes first because burst and value read it, and type precedes value for the same
        // reason.
        UpdateDataSize(bus, row);
        UpdateBurstLength(bus, row);
        UpdateDataType(bus, row);
        UpdateValueCell(bus, row);
        UpdateSlaveSelect(bus, row);
        break;
    // UpdateDataSize is left out on purpose: outside VME it would derive the size from the old
    // burst, so choosing "2 Bytes" beside a burst of 4 would jump back to "4 Bytes".
    case kColSize:
        UpdateBurstLength(bus, row);
        UpdateValueCell(bus, row);
        break;
    case kColType: UpdateValueCell(bus, row); break;
    // Size runs first so that the typed burst wins. In reverse order a burst of 4 beside "1 Byte"
    // would be cut to 1 outside VME.
    case kColBurst:
        UpdateDataSize(bus, row);
        UpdateBurstLength(bus, row);
        break;
    default: break;
    }
}

// Type and burst do not read each other's cells, so their swapped order gives the same result as a
// command change. Since size follows burst outside VME, a pasted "2 Bytes" beside a burst of 4
// ends as "4 Bytes".
void RunAllRules(const CmdListBus& bus, CommandListRow& row) {
    UpdateDataSize(bus, row);
    UpdateDataType(bus, row);
    UpdateBurstLength(bus, row);
    UpdateValueCell(bus, row);
    UpdateSlaveSelect(bus, row);
}

int EditLimit(const CmdListBus& bus, const CommandListRow& row, int col) {
    switch (col) {
    case kColStart:
    case kColEnd: return bus.busType == 0 ? 8 : 16;
    // Three digits are enough for 100, the VME maximum of 256.
    case kColBurst: return 3;
    case kColSlave: return 6;
    case kColValue: {
        const std::string& t = row[kColType].text;
        // Two digits a byte, the same width to which UpdateValueCell cuts the text.
        if (t == "Value" || t == "Write Value") return static_cast<int>(2 * SizeBytes(row));
        // The search also catches longer texts that contain these words; six digits hold the
        // largest masked address, 7FFFFF.
        if (t.find("Local Memory") != std::string::npos) return 6;
        return 0;
    }
    default: return 0;
    }
}

} // namespace cmdlist
