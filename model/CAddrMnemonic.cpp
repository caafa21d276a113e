#include "model/CAddrMnemonic.h"

#include "platform/Archive.h"

#include <bit>

CAddrMnemonic::CAddrMnemonic(std::string name, std::uint32_t space, std::uint64_t low, std::uint64_t high)
    : name_(std::move(name)), space_(space), kind_(2), low_(low), high_(high)
{
}

CAddrMnemonic CAddrMnemonic::WithKind(std::string name, std::uint32_t kind, std::uint64_t low, std::uint64_t high)
{
    CAddrMnemonic m(std::move(name), 0, low, high);
    m.kind_ = kind;
    return m;
}

int CAddrMnemonic::GetOffsetDigits() const
{
    const std::uint64_t d = high_ - low_;
    const int bits = 64 - std::countl_zero(d);
    return (bits + 3) / 4;
}

void CAddrMnemonic::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(name_);
        ar << space_ << kind_ << static_cast<std::uint32_t>(low_) << static_cast<std::uint32_t>(low_ >> 32)
           << static_cast<std::uint32_t>(high_) << static_cast<std::uint32_t>(high_ >> 32);
        return;
    }
    CAddrMnemonic m;
    m.name_ = ar.ReadString();
    std::uint32_t lowLo = 0, lowHi = 0, highLo = 0, highHi = 0;
    ar >> m.space_ >> m.kind_ >> lowLo >> lowHi >> highLo >> highHi;
    m.low_ = lowLo | (static_cast<std::uint64_t>(lowHi) << 32);
    m.high_ = highLo | (static_cast<std::uint64_t>(highHi) << 32);
    *this = m;
}
