#pragma once
// Shared pieces of the sequencer tests: the four bus models registered as
// the program does at start, event patterns by name, and hex dumps.

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "setup/CEventPattern.h"
#include "support/BusModels.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace seqtest {

inline void RegisterModels() { qbtest::RegisterBusModels(); }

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
