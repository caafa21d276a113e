#pragma once
// The "Registers" page of a function or VME slot: five-column rows of every
// register, the capability ranges (CAPADR, EXTCAPADR) that let a tooltip
// find the register under the mouse, and the tooltip request itself.

#include "panes/busdevices/RegisterTables.h"
#include "panes/busdevices/Reports.h"
#include "panes/busdevices/ScanRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace busdev {

inline constexpr std::size_t kMaxExtCapAdr = 40;

struct CAPADR {
    std::uint8_t id = 0;       // IDs above 18 stored as 18
    std::uint8_t offset = 0;
    std::uint8_t length = 0;   // offset of the last listed register plus its size
    std::uint8_t count = 0;
    const RegisterDesc* table = nullptr;
};

struct EXTCAPADR {
    std::uint32_t idOffset = 0;   // ID in bits 0-15, offset in bits 20-31
    std::uint16_t length = 0;
    std::uint16_t count = 0;
    std::uint32_t number = 0;     // VC number, or running number of a port arbitration table
    const RegisterDesc* table = nullptr;

    unsigned Id() const { return idOffset & 0xFFFF; }
    unsigned Offset() const { return idOffset >> 20; }
    // Row i's name as the list shows it (numbers filled in).
    std::string RowName(std::size_t i) const;
};

struct RegisterRow {
    std::string regno, offset, value, name, type;
};

struct RegisterList {
    const PciDeviceRecord* record = nullptr;
    std::vector<RegisterRow> rows;
    std::vector<CAPADR> caps;
    std::vector<EXTCAPADR> extCaps;
};

// Refills the list for a function (none empties it); ext is the function's
// extended configuration record (kExtRecordSize bytes) or null.
void FillRegisterList(RegisterList& list, const PciDeviceRecord* record, const std::uint8_t* ext);
void FillVmeRegisterList(RegisterList& list, const VmeScanEntry* entry);

// The tooltip of a row's cell: only the "Value" column (2) of a function's list.
std::string OnRegisterListTip(const RegisterList& list, std::size_t row, int column, const ReportContext& context);

// The HTML tooltip of one register ("" when it has none). capId: 0 header,
// 1-255 a capability, 1000h + ID an extended capability (1F00h-1F02h the
// Virtual Channel parts).
std::string GetRegisterToolTip(std::uint32_t offset, std::uint32_t value, std::uint8_t headerType,
                               std::uint16_t capId, std::uint16_t offsetInCap, const RegisterList& list,
                               const ReportContext& context);

// One bit or field row of a tooltip (see the register tooltips); advances pos by step.
std::string FormatBitFieldRow(const char* description, const char* setOrUnit, const char* clearOrSuffix,
                              std::uint32_t value, unsigned& pos, unsigned width, unsigned step);

} // namespace busdev
