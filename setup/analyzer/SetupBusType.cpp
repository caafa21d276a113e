/*
 * Translates between the two bus numberings case by case, because PCI and PCI-X share their codes
 * while VME is 3 in a setup but 2 on a board, and PCI Express is 100 against 4.
 */
#include "setup/analyzer/SetupBusType.h"

namespace setup {

std::optional<SetupBusType> SetupBusTypeFromCode(int code)
{
    switch (code) {
    case 0: return SetupBusType::Pci;
    case 1: return SetupBusType::Pcix;
    case 3: return SetupBusType::Vme;
    case 100: return SetupBusType::Pcie;
    default: return std::nullopt;
    }
}

std::optional<SetupBusType> SetupBusTypeFromBoard(int boardCode)
{
    switch (boardCode) {
    case 0: return SetupBusType::Pci;
    case 1: return SetupBusType::Pcix;
    case 2: return SetupBusType::Vme;
    case 4: return SetupBusType::Pcie;
    default: return std::nullopt;
    }
}

// An unknown code, such as setup code 2, yields Undefined here, not an empty optional.
BoardBusType BoardBusTypeFromSetup(int setupCode)
{
    switch (setupCode) {
    case 0: return BoardBusType::Pci;
    case 1: return BoardBusType::Pcix;
    case 3: return BoardBusType::Vme;
    case 100: return BoardBusType::Pcie;
    default: return BoardBusType::Undefined;
    }
}

} // namespace setup
