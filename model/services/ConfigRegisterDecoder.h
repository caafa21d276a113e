#pragma once
// The tooltip of a sampled PCI or PCI-X data doubleword: the standard
// configuration-header register (0x00-0x3C, type 0 and type 1 layouts side
// by side) of a configuration read or write, the special-cycle message, and
// on PCI-X the split completion message. Names of vendor and device
// identifiers come from "pcivendors.ini" and "pcidevices.ini", every one of
// them HTML-escaped before it goes into the markup.

#include "model/FieldTypes.h"

#include <cstdint>
#include <functional>
#include <string>

struct DecodeContext;

namespace services {

enum class ConfigBus { Pci, Pcix };

// What the decoder reads of one data phase.
struct ConfigAccess {
    ConfigBus bus = ConfigBus::Pci;
    std::uint32_t command = 0;       // bus command (low byte)
    std::uint32_t address = 0;       // lower 32 address bits; the register is address & 0xFC
    std::uint32_t data = 0;
    std::uint32_t byteEnables = 0;   // BE#: bit k set = byte k not enabled (bits 0-3 used)
    bool sce = false;                // PCI-X split completion error bit
    bool scm = false;                // PCI-X split completion message bit
};

// The HTML table of the access, or valueText itself when there is nothing
// to decode (another command, a register above 0x3C, too few enabled bytes).
// nameFolder holds the two name files (ends with '/').
std::string ConfigValueToolTip(const ConfigAccess& access, const std::string& valueText,
                               const std::string& nameFolder);

// The data field's value tooltip. field is the PCI data definition
// (sub-fields 2 Command, 5 Address) or the PCI-X one (2 Command, 4 Address,
// 8 SCE, 9 SCM). Its own FormatValue runs with the decode bit inverted and
// the tooltip bit set; lastByteEnables then gives the byte-enable mask that
// call left. An empty sub-field entry leaves the value text. The names are
// read from nameFolder, or, when it is empty, from the folder the PCI
// Express payload tooltip reads them from. Returns FormatValue's result.
int DataValueToolTip(ConfigBus bus, CFieldDefinition& field, const std::function<std::uint8_t()>& lastByteEnables,
                     std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                     const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                     const std::string& nameFolder = {});

} // namespace services
