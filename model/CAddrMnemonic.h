#pragma once
// A named address range of the bus: trace views print an address inside it
// as the name plus an offset.

#include <cstdint>
#include <string>

namespace plat {
class Archive;
}

class CAddrMnemonic {
public:
    CAddrMnemonic() = default;
    // A range of an address space, kind 2.
    CAddrMnemonic(std::string name, std::uint32_t space, std::uint64_t low, std::uint64_t high);
    // A range given by its kind, space 0.
    static CAddrMnemonic WithKind(std::string name, std::uint32_t kind, std::uint64_t low, std::uint64_t high);
    virtual ~CAddrMnemonic() = default;
    CAddrMnemonic(const CAddrMnemonic&) = default;
    CAddrMnemonic& operator=(const CAddrMnemonic&) = default;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // PCI: 0 memory, 1 I/O, 2 configuration, 3 device ID; VME: 0 A16 .. 5 CR/CSR.
    std::uint32_t GetSpace() const { return space_; }
    void SetSpace(std::uint32_t space) { space_ = space; }
    // The VME space (2 A32 by default).
    std::uint32_t GetKind() const { return kind_; }
    void SetKind(std::uint32_t kind) { kind_ = kind; }
    std::uint64_t GetLowAddress() const { return low_; }
    std::uint64_t GetHighAddress() const { return high_; }
    void GetRange(std::uint64_t& low, std::uint64_t& high) const { low = low_; high = high_; }
    void SetLowAddress(std::uint64_t low) { low_ = low; }
    void SetHighAddress(std::uint64_t high) { high_ = high; }
    void SetRange(std::uint64_t low, std::uint64_t high) { low_ = low; high_ = high; }

    // Hexadecimal digits an offset inside the range needs (0 for one address).
    int GetOffsetDigits() const;

    // Throws plat::ArchiveError on a truncated body (the mnemonic is then unchanged).
    void Serialize(plat::Archive& ar);

private:
    std::string name_;
    std::uint32_t space_ = 0;
    std::uint32_t kind_ = 2;
    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
};
