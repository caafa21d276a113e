#pragma once
// The two encodings of a bus. A setup (and the bus models) number the buses
// 0 PCI, 1 PCI-X, 3 VME, 100 PCI Express; the board's information record
// and the .ast export number them 0 PCI, 1 PCI-X, 2 VME, 4 PCI Express and
// 5 for anything else.

#include <optional>

namespace setup {

enum class SetupBusType : int { Pci = 0, Pcix = 1, Vme = 3, Pcie = 100 };
enum class BoardBusType : int { Pci = 0, Pcix = 1, Vme = 2, Pcie = 4, Undefined = 5 };

// The setup bus type of a code, or none for a code that names no bus.
std::optional<SetupBusType> SetupBusTypeFromCode(int code);
// The setup bus of a board bus mode; none for 5 and any unknown mode.
std::optional<SetupBusType> SetupBusTypeFromBoard(int boardCode);
// The board (and .ast) code of a setup bus type code; 5 for an unknown one.
BoardBusType BoardBusTypeFromSetup(int setupCode);

} // namespace setup
