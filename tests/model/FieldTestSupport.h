/*
 * Builds a field definition over consecutive bit positions and runs its pattern parser, so a test
 * case needs only a name, a width and a text.
 */
#pragma once
// Builders for field definitions in tests.

#include "model/CFieldDefinition.h"

#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

inline std::vector<std::uint16_t> Positions(int first, int count)
{
    std::vector<std::uint16_t> p(static_cast<std::size_t>(count));
    std::iota(p.begin(), p.end(), static_cast<std::uint16_t>(first));
    return p;
}

template <class Kind>
std::unique_ptr<Kind> MakeField(const char* name, int bits, std::uint32_t flags = kFlagConsecutive, int first = 0)
{
    auto d = std::make_unique<Kind>();
    // Chosen at compile time: a kind whose Init accepts a fifth string argument gets an empty one,
    // the others the four-argument call.
    if constexpr (requires { d->Init(flags, name, "description", Positions(first, bits), ""); })
        d->Init(flags, name, "description", Positions(first, bits), "");
    else
        d->Init(flags, name, "description", Positions(first, bits));
    return d;
}

struct Parsed {
    std::string text;
    std::uint64_t value = 0, maskOrHigh = 0;
    int negate = 0, range = 0, edge = 0, fullWidth = 1, seq = 2;
};

inline Parsed Parse(CFieldDefinition& d, const std::string& text, int fullWidth = 1, int seq = 2)
{
    Parsed p;
    p.text = text;
    // fullWidth and seq are both input and result, so they must be set before ParsePattern runs.
    p.fullWidth = fullWidth;
    p.seq = seq;
    d.ParsePattern(p.text, p.value, p.maskOrHigh, p.negate, p.range, p.edge, p.fullWidth, p.seq);
    return p;
}
