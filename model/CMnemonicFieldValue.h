#pragma once
// One named value of a mnemonic field: the name, the value bits and the
// mask of the bits that belong to it. Names are compared exactly.

#include <cstdint>
#include <string>

class CMnemonicFieldValue {
public:
    CMnemonicFieldValue() = default;
    CMnemonicFieldValue(std::string name, std::uint64_t value, std::uint64_t mask)
        : name_(std::move(name)), value_(value), mask_(mask) {}
    virtual ~CMnemonicFieldValue() = default;
    CMnemonicFieldValue(const CMnemonicFieldValue&) = default;
    CMnemonicFieldValue& operator=(const CMnemonicFieldValue&) = default;

    void Set(const std::string& name, std::uint64_t value, std::uint64_t mask);
    // The text names this value (a "!" anywhere in it drops its first
    // character and negates): writes value, mask and negate, returns 1.
    int MatchText(const std::string& text, std::uint64_t& value, std::uint64_t& mask, int& negate) const;
    // 1 and the name when value and mask equal this one's exactly.
    int MatchPattern(std::uint64_t value, std::uint64_t mask, std::string& text) const;
    // 1 and the name when the value matches under this one's mask.
    int MatchValue(std::uint64_t value, std::string& text) const;

    const std::string& GetName() const { return name_; }
    std::uint64_t GetValue() const { return value_; }
    std::uint64_t GetMask() const { return mask_; }

private:
    std::string name_;
    std::uint64_t value_ = 0;
    std::uint64_t mask_ = 0;
};
