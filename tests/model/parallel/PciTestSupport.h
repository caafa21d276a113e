#pragma once
// Samples and pattern fields built through the PCI model's own definitions.

#include "model/CFieldDefinition.h"
#include "model/parallel/CPCIModelDefinition.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum PciMode { kTransfer = 0, kStandard = 1, kClock = 2 };
enum PciTable { kEvent = 0, kList = 1, kWave = 2 };

inline CFieldDefinition& Def(const CModelDefinition& model, int table, int mode, const std::string& name)
{
    CFieldDefinition* d = model.FindFieldDefinition(table, mode, name, 0);
    if (!d)
        throw std::runtime_error("no PCI field " + name);
    return *d;
}

// Writes value into the definition's bit positions of a 10-word trace sample.
inline void Put(std::array<std::uint32_t, 10>& sample, const CFieldDefinition& d, std::uint64_t value)
{
    for (int i = 0; i < d.GetBitCount(); ++i) {
        const unsigned p = d.GetBitPosition(i);
        const std::uint32_t bit = 1u << (p % 32);
        if ((value >> i) & 1)
            sample[p / 32] |= bit;
        else
            sample[p / 32] &= ~bit;
    }
}

using Signals = std::vector<std::pair<const char*, std::uint64_t>>;

// The sample layout is the same in every mode: a signal the mode's trace
// list does not show is written through another mode's definition.
inline std::array<std::uint32_t, 10> Sample(const CModelDefinition& model, int mode, const Signals& signals)
{
    std::array<std::uint32_t, 10> s{};
    for (const auto& [name, value] : signals) {
        const CFieldDefinition* d = nullptr;
        for (int m : {mode, 0, 1, 2})
            if (!d)
                d = model.FindFieldDefinition(kList, m, name, 0);
        if (!d)
            throw std::runtime_error(std::string("no PCI trace field ") + name);
        Put(s, *d, value);
    }
    return s;
}
