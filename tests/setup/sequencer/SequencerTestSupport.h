#pragma once
// Shared pieces of the sequencer tests: the four bus models registered as
// the program does at start, event patterns by name, and hex dumps.

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "model/parallel/CPCIModelDefinition.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/vme/CVMEModelDefinition.h"
#include "setup/CEventPattern.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace seqtest {

inline void RegisterModels()
{
    static CPCIModelDefinition pci;
    static CPCIXModelDefinition pcix;
    static CVMEModelDefinition vme;
    static CPCIeModelDefinition pcie;
    model::RegisterModelDefinition(0, &pci);
    model::RegisterModelDefinition(1, &pcix);
    model::RegisterModelDefinition(3, &vme);
    model::RegisterModelDefinition(100, &pcie);
}

inline const CModelDefinition* Model(int busType)
{
    RegisterModels();
    return model::GetModelDefinition(busType);
}

// Event patterns by name, with the pointer array a sub-setup hands out.
struct Events {
    std::vector<std::unique_ptr<CEventPattern>> owned;
    std::vector<CEventPattern*> array;
    explicit Events(const std::vector<std::string>& names)
    {
        for (const std::string& n : names) {
            owned.push_back(std::make_unique<CEventPattern>());
            owned.back()->SetName(n);
            array.push_back(owned.back().get());
        }
    }
};

inline std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

inline std::string Repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

} // namespace seqtest
