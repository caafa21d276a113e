/*
 * Holds the table of address modifier codes and expands it once into a flat list of text
 * spellings, which both lookups scan from the front. The two lists are function-local statics,
 * filled on first use and unchanged afterwards, so the returned references stay valid. Because the
 * names precede the hexadecimal forms, a lookup by code stops at the entry that carries its name.
 */
#include "plugins/simulator/VmeModifiers.h"

#include <cctype>
#include <cstdio>

namespace sim {

const std::vector<VmeModifier>& VmeModifierNames()
{
    static const std::vector<VmeModifier> names = {
        {"A64MBLT", 0x00, true, true},        {"A64D", 0x01, false, false},
        {"A64BLT", 0x03, false, true},        {"A64LCK", 0x04, false, false},
        {"A32LCK", 0x05, false, false},       {"A32nMBLT", 0x08, true, true},
        {"A32nD", 0x09, false, false},        {"A32nP", 0x0A, false, false},
        {"A32nBLT", 0x0B, false, true},       {"A32sMBLT", 0x0C, true, true},
        {"A32sD", 0x0D, false, false},        {"A32sP", 0x0E, false, false},
        {"A32sBLT", 0x0F, false, true},       {"A16nD", 0x29, false, false},
        {"A16LCK", 0x2C, false, false},       {"A16sD", 0x2D, false, false},
        {"CRCSR", 0x2F, false, false},        {"A24LCK", 0x32, false, false},
        {"A40D", 0x34, false, false},         {"A40LCK", 0x35, false, false},
        {"A40BLT", 0x37, false, true},        {"A24nMBLT", 0x38, true, true},
        {"A24nD", 0x39, false, false},        {"A24nP", 0x3A, false, false},
        {"A24nBLT", 0x3B, false, true},       {"A24sMBLT", 0x3C, true, true},
        {"A24sD", 0x3D, false, false},        {"A24sP", 0x3E, false, false},
        {"A24sBLT", 0x3F, false, true},       {"2eSST_A32D64", 0x2011, true, true},
        {"2eSST_A64D64", 0x2012, true, true}, {"2eSSTBC_A32D64", 0x2021, true, true},
        {"2eSSTBC_A64D64", 0x2022, true, true},
    };
    return names;
}

namespace {

// A text already in the list keeps its first owner, so forms that coincide are stored once: 0x29
// prints as 29 in all four variants and adds one entry, while 0x0A adds A, a, 0A and 0a.
void AddUnique(std::vector<VmeModifierSpelling>* out, const std::string& text, const VmeModifier& m)
{
    for (const auto& s : *out)
        if (s.text == text)
            return;
    out->push_back({text, m.code, m.data64, m.block});
}

std::string Lower(std::string s)
{
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<VmeModifierSpelling> MakeSpellings()
{
    std::vector<VmeModifierSpelling> out;
    for (const auto& m : VmeModifierNames())
        out.push_back({m.name, m.code, m.data64, m.block});
    for (const auto& m : VmeModifierNames()) {
        // Eight bytes suffice: a 16-bit code prints as at most four digits plus the terminator,
        // and %02X sets a minimum width, so 0x2011 still prints in full.
        char shortest[8], twoDigits[8];
        std::snprintf(shortest, sizeof(shortest), "%X", m.code);
        std::snprintf(twoDigits, sizeof(twoDigits), "%02X", m.code);
        for (const std::string& form : {std::string(shortest), std::string(twoDigits)}) {
            AddUnique(&out, form, m);
            AddUnique(&out, Lower(form), m);
        }
    }
    return out;
}

} // namespace

const std::vector<VmeModifierSpelling>& VmeModifierSpellings()
{
    static const std::vector<VmeModifierSpelling> spellings = MakeSpellings();
    return spellings;
}

bool VmeModifierIs64Bit(std::uint32_t code)
{
    for (const auto& s : VmeModifierSpellings())
        if (s.code == code)
            return s.data64;
    return false;
}

// Case counts: 3a and 3A both match because both are stored, but a24nd does not match A24nD. On
// failure *code keeps its old value.
bool VmeModifierFromText(const std::string& text, std::uint16_t* code)
{
    for (const auto& s : VmeModifierSpellings())
        if (s.text == text) {
            *code = s.code;
            return true;
        }
    return false;
}

} // namespace sim
