#pragma once
// The command list's tables by exerciser kind: command choices and their
// codes, the command classes the column rules read, the data size and data
// type choices, the column headings and the row limit.

#include <cstdint>
#include <string>
#include <vector>

namespace cmdlist {

enum class ListKind { kPci, kPciX, kHost, kVme };

// The exerciser as the command list sees it (from HwInfo_T).
struct CmdListBus {
    int busType = 0;      // 0 PCI, 1 PCI-X, 2 VME
    bool host = false;    // host exerciser mode: its own commands, the layout by bus type
    bool wide = false;    // 64-bit data path (board flag 2): the 8-byte size list
    ListKind Kind() const {
        if (host) return ListKind::kHost;
        return busType == 2 ? ListKind::kVme : busType == 1 ? ListKind::kPciX : ListKind::kPci;
    }
    bool IsVme() const { return Kind() == ListKind::kVme; }
    // The block layout: 8-byte header and 52-byte rows on VME (bus type 2).
    bool VmeLayout() const { return busType == 2; }
    bool operator==(const CmdListBus&) const = default;
};

inline constexpr std::uint32_t kRowLimit = 2048;
inline constexpr std::uint32_t kRowLimitPciX = 5460;
inline std::uint32_t RowLimit(int busType) { return busType == 1 ? kRowLimitPciX : kRowLimit; }

enum : int { kColStart = 0, kColEnd, kColCommand, kColBurst, kColSize, kColType, kColValue, kColSlave };
int ColumnCount(const CmdListBus& bus);                     // 7, or 8 on VME
const char* ColumnHeading(const CmdListBus& bus, int col);  // "" outside

// Command choices (column 2) and codes.
const std::vector<std::string>& CommandChoices(ListKind kind);
// The code at a position; a position off the table gives the code of the
// row default's position.
std::uint32_t GetCommandCode(ListKind kind, std::uint32_t position);
// The position of a code; -1 when the bus has no such code.
int GetCommandIndex(ListKind kind, std::uint32_t code);
// The row default's command position: 6 on VME, else 0.
inline std::uint32_t DefaultCommandPosition(ListKind kind) { return kind == ListKind::kVme ? 6 : 0; }

// Command classes (by position).
bool IsReadCommand(ListKind kind, int position);
bool IsSpecialCycle(ListKind kind, int position);
bool IsDwordCommand(ListKind kind, int position);
bool IsConfigCommand(ListKind kind, int position);
bool IsBlockCommand(std::uint32_t vmeCode);
bool Is2eSSTCommand(std::uint32_t vmeCode);
// VME positions 15 and 16: the 2eSST broadcast modifiers.
inline bool IsBroadcast(ListKind kind, int position) {
    return kind == ListKind::kVme && (position == 15 || position == 16);
}

// Data size choices: "1 Byte", "2 Bytes", "4 Bytes" and, in the 8-byte
// list, "8 Bytes". Position p is 2^p bytes.
const std::vector<std::string>& DataSizeChoices(bool eightBytes);
int DataSizePosition(std::uint32_t bytes);   // min(n / 2, 3)

// Data type choices.
const std::vector<std::string>& WriteTypeChoices();      // PCI, PCI-X, host writes
const std::vector<std::string>& ReadTypeChoices();       // "Discard Data", "Local Memory"
const std::vector<std::string>& VmeTypeChoices();        // all eight
const std::vector<std::string>& VmeWriteTypeChoices();   // the six writes

} // namespace cmdlist
