#pragma once
// Test helpers of the exerciser command language: a document that answers
// the script state and the state block, a file system of named files, the
// payload lengths of every command code written out from the command
// descriptions, and a field-by-field encoder of expected payloads.

#include "exerciser/ExerciserCmdDocument.h"
#include "exerciser/ExerciserFileSystem.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace exertest {

enum class ScriptState { None, Loaded, Recording, Running, Verifying };

class CFakeDocument final : public IExerciserCmdDocument {
public:
    ScriptState state = ScriptState::None;
    std::array<std::uint8_t, kExerStateBlockSize> block{};

    bool IsScriptRunning() const override { return state == ScriptState::Running; }
    bool IsVerifyingScript() const override { return state == ScriptState::Verifying; }
    bool IsRecordingScript() const override { return state == ScriptState::Recording; }
    bool IsScriptLoaded() const override { return state == ScriptState::Loaded || state == ScriptState::Running; }
    std::span<const std::uint8_t> GetStateBlock() const override { return block; }

    void PutU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) block[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

class CFakeFileSystem final : public IExerciserFileSystem {
public:
    std::set<std::string> files;
    bool FileExists(const std::string& path) const override { return files.count(path) != 0; }
};

// Payload length of a successful command: PCI family (host, PCI, PCI-X,
// E2) and VME set; nullopt for a code the family never produces.
inline std::optional<std::uint32_t> ExpectedPayloadLength(bool vme, std::uint32_t code) {
    switch (code) {
    case 501: return 52;
    case 502: return vme ? 16 : 20;
    case 503: return 24;
    case 504: return vme ? 44 : 40;
    case 505: return vme ? 24 : 20;
    case 506: return 44;
    case 507: return vme ? 52 : 44;
    case 508: return vme ? 40 : 44;
    case 509: return vme ? 28 : 0;
    case 510: return vme ? std::nullopt : std::optional<std::uint32_t>(4);
    case 512: return vme ? 32 : 28;
    case 513: return vme ? 0 : 12;
    case 514: return vme ? 16 : 32;
    case 515: return vme ? 33 : 32;
    case 516: return vme ? 48 : 60;
    case 517: return 8;
    case 519:
    case 520: return 8;
    case 521: return 24;
    case 522: return 12;
    case 523:
    case 524:
    case 525:
    case 526:
    case 527: return 0;
    case 528:
    case 529: return 8;
    case 534:
    case 535:
    case 536:
    case 537: return 288;
    case 538: return 0;
    case 539: return 4;
    case 540: return 0;
    case 541: return 260;
    case 542: return 0;
    case 543: return 8;
    case 544: return 260;
    case 545: return 4;
    case 546: return 0;
    case 547: return 4;
    case 548:
    case 549: return 0;
    case 550: return 301;
    case 552: return 264;
    case 564: return vme ? 8 : 46;
    case 565: return 12;
    case 566: return vme ? std::optional<std::uint32_t>(20) : std::nullopt;
    case 567: return vme ? std::optional<std::uint32_t>(24) : std::nullopt;
    case 568: return vme ? std::nullopt : std::optional<std::uint32_t>(120);
    case 570:
    case 572: return vme ? std::nullopt : std::optional<std::uint32_t>(16);
    case 571: return vme ? std::nullopt : std::optional<std::uint32_t>(20);
    case 574: return vme ? std::nullopt : std::optional<std::uint32_t>(13);
    case 575: return vme ? std::nullopt : std::optional<std::uint32_t>(16);
    default: return std::nullopt;
    }
}

// Expected payload from a field list: bHH (u8), dHHHH (u32), qHHHH (u64),
// all hexadecimal; zN (N zero bytes, decimal); sN:text; (a text field of N
// bytes, NUL-padded; the text ends at ';'). Or "hex:" and the bytes as hex
// digits (blanks ignored).
inline std::vector<std::uint8_t> EncodeFields(std::string_view spec) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    if (spec.starts_with("hex:")) {
        std::string digits;
        for (char c : spec.substr(4))
            if (c != ' ') digits.push_back(c);
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
        return out;
    }
    std::size_t i = 0;
    while (i < spec.size()) {
        if (spec[i] == ' ') {
            ++i;
            continue;
        }
        const char kind = spec[i++];
        if (kind == 's') {
            const std::size_t colon = spec.find(':', i), semi = spec.find(';', colon);
            const std::size_t width = std::stoul(std::string(spec.substr(i, colon - i)));
            const std::string_view text = spec.substr(colon + 1, semi - colon - 1);
            out.insert(out.end(), text.begin(), text.end());
            out.insert(out.end(), width - text.size(), 0);
            i = semi + 1;
            continue;
        }
        std::size_t end = spec.find(' ', i);
        if (end == std::string_view::npos) end = spec.size();
        const std::string number(spec.substr(i, end - i));
        i = end;
        switch (kind) {
        case 'b': put(std::stoull(number, nullptr, 16), 1); break;
        case 'd': put(std::stoull(number, nullptr, 16), 4); break;
        case 'q': put(std::stoull(number, nullptr, 16), 8); break;
        case 'z': out.insert(out.end(), std::stoul(number), 0); break;
        default: std::abort();
        }
    }
    return out;
}

} // namespace exertest
