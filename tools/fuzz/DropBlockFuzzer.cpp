// Dropped or pasted event and trace blocks: any bytes. The first byte picks
// the block's format; the rest is the block as a drag or the clipboard
// hands it over. The text must come from within the block, and everything
// the drop and paste paths decide about it must hold together.

#include "grid/CDropText.h"
#include "grid/CGridDragRules.h"
#include "grid/CPacketEditRules.h"
#include "exerciser/commandlist/CommandListBlock.h"
#include "exerciser/commandlist/CommandListPaste.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// The header names as a drop compares them: the pieces before each tab.
std::vector<std::string> HeaderNames(std::string_view header)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (std::size_t tab = header.find('\t'); tab != std::string_view::npos; tab = header.find('\t', start)) {
        names.emplace_back(header.substr(start, tab - start));
        start = tab + 1;
    }
    return names;
}

void CheckEventText(const std::string& text)
{
    using grid::CDropText;
    using grid::CGridDragRules;
    const std::string_view header = CDropText::HeaderLine(text);
    const std::string_view values = CDropText::Values(text);
    Require(header.size() + values.size() <= text.size());
    // Cell data always fits a field labelled with its own first name.
    Require(CDropText::CellsFit(text, CGridDragRules::FirstField(header)));
    // Row data fits a row of its own header names whenever the line is
    // empty or ends with a tab, and then no row with a name fewer.
    const std::vector<std::string> names = HeaderNames(header);
    std::string_view trimmed = header;
    if (!trimmed.empty() && trimmed.back() == '\r')
        trimmed.remove_suffix(1);
    const bool closed = trimmed.empty() || trimmed.back() == '\t';
    Require(CDropText::RowsFit(text, names) == closed);
    if (closed && !names.empty()) {
        std::vector<std::string> fewer(names.begin(), names.end() - 1);
        Require(!CDropText::RowsFit(text, fewer));
    }
    // Every pasted value lies within the values and holds no separator.
    std::size_t total = 0;
    std::int32_t lastRow = 0;
    for (const CDropText::Piece& p : CDropText::Pieces(values)) {
        Require(p.value.find_first_of("\t\r\n") == std::string::npos);
        Require(p.rowOffset >= lastRow && p.colOffset >= 0);
        lastRow = p.rowOffset;
        total += p.value.size() + 1;
    }
    Require(total <= values.size() + 1);
    // The paste rule answers for every selection kind; whole columns and
    // unknown kinds are always refused.
    for (int kind = -1; kind <= 7; ++kind) {
        const bool refused = CGridDragRules::IsPasteRefused(kind, text, false, CGridDragRules::FirstField(text));
        // Cells take cell data under the heading of its first name; every
        // other kind refuses cell data.
        Require(refused == (kind != 1));
        Require(CGridDragRules::IsPasteRefused(kind, text, true, "\x01never a heading") || kind != 1 ||
                CGridDragRules::FirstField(text) == "\x01never a heading");
    }
    // The packet editors' paste rule: cells take cell or row data under the
    // label of its first name, whole columns nothing, the rest row data only.
    using grid::CPacketEditRules;
    const std::string label(CGridDragRules::FirstField(header));
    for (int shape = 0; shape <= 6; ++shape)
        for (int kind = 0; kind <= 2; ++kind) {
            const bool refused = CPacketEditRules::IsPasteRefused(shape, kind, text, label);
            if (shape == 1)
                Require(refused == (kind == 0));
            else if (shape == 4 || shape == 5)
                Require(refused);
            else
                Require(refused == (kind != 2));
        }
    // The plain copy loses at most the first "seq" and one character more.
    const std::string plain = CPacketEditRules::PlainText(text);
    const std::size_t seq = text.find("seq");
    Require(seq == std::string::npos ? plain == text : plain.size() == text.size() - std::min<std::size_t>(4, text.size() - seq));
}

// Command list rows pasted or dropped into the executer's grid: the texts
// go into default rows as they are; reading them back must give a record
// within the bus's tables, and the block built from the records must read
// back the same.
void CheckCommandListRows(const std::string& text, std::uint8_t selector)
{
    static const cmdlist::CmdListBus buses[] = {{0, false, false}, {1, false, true}, {2, false, false}, {0, true, false}};
    const cmdlist::CmdListBus& bus = buses[(selector >> 2) % 4];
    const std::size_t lines = cmdlist::PastedLineCount(text);
    Require(lines <= text.size() + 1);
    std::vector<cmdlist::CommandListRow> rows(std::min<std::size_t>(lines, 64),
                                              cmdlist::FillRow(bus, cmdlist::DefaultCommand(bus.IsVme())));
    const int startCol = (selector >> 4) % 8;
    const cmdlist::PasteExtent e = cmdlist::PasteIntoRows(rows, startCol, cmdlist::ColumnCount(bus), text);
    Require(!e.any || (e.lastCol < cmdlist::ColumnCount(bus) && e.lastRow < rows.size()));
    std::vector<VmeExerciserDmaCommand_T> records;
    for (cmdlist::CommandListRow& row : rows) {
        const VmeExerciserDmaCommand_T r = cmdlist::ReadRow(bus, row);
        Require(r.dataSize == 1 || r.dataSize == 2 || r.dataSize == 4 || r.dataSize == 8);
        Require(r.command < cmdlist::CommandChoices(bus.Kind()).size());
        records.push_back(r);
        // The rules take any pasted texts (a cell pasted alone runs them);
        // the row still reads as a record within the tables.
        cmdlist::RunAllRules(bus, row);
        const VmeExerciserDmaCommand_T after = cmdlist::ReadRow(bus, row);
        Require(after.dataSize == 1 || after.dataSize == 2 || after.dataSize == 4 || after.dataSize == 8);
        Require(!bus.IsVme() || after.burstLength <= 256);
    }
    const std::vector<std::uint8_t> block = cmdlist::CommandListBlock::Build(bus, 1, records);
    std::uint32_t repeat = 0;
    std::vector<VmeExerciserDmaCommand_T> back;
    std::string error;
    Require(cmdlist::CommandListBlock::Parse(bus, block, repeat, back, error));
    Require(back == records && repeat == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int format = data[0] % 4;
    // The block in a buffer of its own, so that a read past its end is a
    // sanitizer report and not a read of the next input byte.
    const std::vector<char> block(data + 1, data + size);
    const std::string text = grid::CDropText::BlockText(block.empty() ? nullptr : block.data(), block.size());
    Require(text.size() <= block.size());
    Require(text.find('\0') == std::string::npos);
    Require(text.empty() || std::memcmp(text.data(), block.data(), text.size()) == 0);
    Require(text.size() == block.size() || block[text.size()] == '\0');
    switch (format) {
    case 0: // "QUORBIT_EVENT_CELL"
    case 1: // "QUORBIT_EVENT_ROW"
        CheckEventText(text);
        break;
    case 2: // "TVCT_QUORBIT_TRACE_CELL": field names line, the row's field, "\n", cells
        Require(grid::CDropText::HeaderLine(text).size() <= text.size());
        CheckEventText(std::string(grid::CDropText::Values(text)));
        break;
    default: // "QUORBIT_CMDLIST_ROW": the cells text and a newline
        for (const grid::CDropText::Piece& p : grid::CDropText::Pieces(text))
            Require(p.value.size() <= text.size());
        CheckCommandListRows(text, data[0]);
        break;
    }
    return 0;
}
