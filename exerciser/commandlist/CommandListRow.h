#pragma once
// One row of the command list grid as cell texts, without any widget: the
// grid copies a row out, runs a rule and writes the row back. A cell with
// choices is a drop list (its text should be one of them); a cell without
// is a hexadecimal cell. Disabled cells are drawn silver and are not edited.

#include "exerciser/commandlist/CommandListTables.h"
#include "exerciser/commandlist/VmeExerciserDmaCommand.h"

#include <array>
#include <string>
#include <vector>

namespace cmdlist {

struct CommandListCell {
    std::string text;
    std::vector<std::string> choices;   // empty: a hexadecimal cell
    bool disabled = false;
    bool readOnly = false;
    bool operator==(const CommandListCell&) const = default;
};

struct CommandListRow {
    std::array<CommandListCell, 8> cells;
    CommandListCell& operator[](int col) { return cells[static_cast<std::size_t>(col)]; }
    const CommandListCell& operator[](int col) const { return cells[static_cast<std::size_t>(col)]; }
};

// The position of a cell's text in its choices; -1 when it is none of them.
int GetDropListIndex(const CommandListCell& cell);
// Upper-case hexadecimal of the text's leading hex digits ("%I64X" reading: 0 for none).
std::uint64_t ReadHex(const std::string& text);
std::string Hex(std::uint64_t value);

// The cells of a new row from its record.
CommandListRow FillRow(const CmdListBus& bus, const VmeExerciserDmaCommand_T& record);
// The record of a row's cells. A drop-list text that is no choice of its
// list reads as the row default's value for that field. A read command
// (PCI, PCI-X, host) keeps the data type of the record the row was made
// from (base; the row default without one): its list only says whether
// the data go to local memory.
VmeExerciserDmaCommand_T ReadRow(const CmdListBus& bus, const CommandListRow& row,
                                 const VmeExerciserDmaCommand_T* base = nullptr);

// The column rules.
void UpdateDataSize(const CmdListBus& bus, CommandListRow& row);
void UpdateBurstLength(const CmdListBus& bus, CommandListRow& row);
void UpdateDataType(const CmdListBus& bus, CommandListRow& row);
void UpdateValueCell(const CmdListBus& bus, CommandListRow& row);
void UpdateSlaveSelect(const CmdListBus& bus, CommandListRow& row);
// The rules after a change of a column, in their order: the command (data
// size, burst length, data type, value, slave select), the data size (burst,
// value), the data type (value), the burst length (data size, burst).
void OnColumnChanged(const CmdListBus& bus, CommandListRow& row, int col);
// The order after a pasted or dropped single cell: data size, data type,
// burst length, value cell, slave select.
void RunAllRules(const CmdListBus& bus, CommandListRow& row);

// The edit's length limit of a hex cell; 0 no limit.
int EditLimit(const CmdListBus& bus, const CommandListRow& row, int col);

} // namespace cmdlist
