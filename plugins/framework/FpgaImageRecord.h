#pragma once
// The identifiers of the five protocol checker images (owned by the board
// application).

#include <array>
#include <cstdint>
#include <mutex>

namespace sim {

class CFpgaImageRecord {
public:
    static constexpr std::uint32_t kVmeIdentifier = 0x65E79243;
    static constexpr std::uint32_t kProgramErrorCode = 0x8000;

    // All 0, or all kVmeIdentifier on the VME board kind.
    void ResetIdentifiers(int boardKind);
    std::uint32_t Identifier(int n) const;   // 0 for n outside 0 to 4
    bool Program(const void* source, std::uint32_t size);

private:
    mutable std::mutex lock_;
    std::array<std::uint32_t, 5> ids_{};
};

} // namespace sim
