/*
 * Builds one long status line and hands it out from a start that moves one character further at
 * each call. Initialise has to run first, as NextWindow returns an empty text until Build has
 * filled the line. With the position at 0, NextWindow asks ReadAddress for a changed address and
 * rebuilds the line if there is one; other changes of the board's state wait for the next Build,
 * which RestartAtSegment also triggers.
 */
#include "plugins/framework/StatusScroller.h"

#include "plugins/framework/AdapterInfo.h"
#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/StatusTexts.h"
#include "plugins/framework/Trace.h"

#include "platform/SettingsStore.h"
#include "platform/Socket.h"
#include "platform/Text.h"

#include <cstring>

namespace sim {

bool CStatusScroller::Initialise()
{
    segments_.fill(kNoSegment);
    ReadAddress();
    Build();
    return true;
}

// Does its work just for an address that differs from the stored one. If no address is found, the
// old one stays in the line.
bool CStatusScroller::ReadAddress()
{
    std::optional<std::string> address = Adapters().LocalAddress();
    if (!address)
        return false;
    std::string current = address->substr(0, 63);
    if (current == address_)
        return false;
    Trace("IP-address changed\n");
    address_ = current;
    fixedAddress_ = false;
    const std::optional<std::uint32_t> dhcp =
        plat::SettingsStore::User().GetDword("Comm\\LAN90001\\Parms\\TcpIp", "EnableDHCP");
    // A missing setting counts as DHCP in use; it takes an explicit 0 to make the address fixed.
    if (dhcp && *dhcp == 0)
        fixedAddress_ = true;
    if (!fixedAddress_) {
        Trace("Non-fixed IP\n");
        if (address_.rfind("169.254", 0) == 0) {
            Trace("APIPA address\n");
            const std::optional<std::uint32_t> parsed = plat::ParseIPv4(address_);
            ParameterBlock block{};
            // The whole block is read first, so that writing it back leaves its other bytes as
            // they were.
            if (parsed && platform_ && platform_->ReadParameterBlock(block.data())) {
                const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(*parsed >> 24),
                                               static_cast<std::uint8_t>(*parsed >> 16),
                                               static_cast<std::uint8_t>(*parsed >> 8),
                                               static_cast<std::uint8_t>(*parsed)};
                // Spares the write when the block already holds this address and is marked valid.
                if (std::memcmp(block.data() + kParamApipaAddress, bytes, 4) != 0 ||
                    block[kParamApipaValid] != 1) {
                    std::memcpy(block.data() + kParamApipaAddress, bytes, 4);
                    block[kParamApipaValid] = 1;
                    platform_->WriteParameterBlock(block.data());
                }
            }
        } else {
            Trace("Not an APIPA address\n");
        }
    }
    return true;
}

void CStatusScroller::Build()
{
    CBoardState& board = CBoardState::Instance();
    segments_.fill(kNoSegment);
    std::string text;
    int segment = 0;
    // Notes where the section just added ends, which is where the next one starts. 255 means no
    // segment, so offsets from there on are not stored. "IP: Invalid ** " followed by "Bus: PCI **
    // " gives the marks 15 and 27.
    auto mark = [&] {
        if (segment < kSegments && text.size() < kNoSegment)
            segments_[segment] = static_cast<std::uint8_t>(text.size());
        ++segment;
    };
    if (!address_.empty()) {
        if (address_ == "127.0.0.1")
            text += "IP: Invalid ** ";
        else
            text += plat::Format(fixedAddress_ ? "Fixed IP: %s:%u ** " : "IP: %s:%u ** ", address_.c_str(),
                                 static_cast<unsigned>(board.Port()));
    }
    mark();
    const std::string name = board.Name();
    if (name != "Invalid") {
        text += plat::Format("Name: %s ** ", name.c_str());
        mark();
    }
    switch (board.BusMode()) {
    case 0: text += "Bus: PCI ** "; break;
    case 1: text += "Bus: PCIX ** "; break;
    case 2: text += "Bus: VME ** "; break;
    case 4: text += "Bus: PCIe ** "; break;
    default: text += "Bus: Unknown ** "; break;
    }
    mark();
    if (board.BoardKind() != 3) {
        text += plat::Format("Freq: %s ** ", RenderClock(board.ClockPeriod()).longText.c_str());
        mark();
    }
    // Leaves room for the three repeated characters: 252 + 3 = 255.
    if (text.size() > kCapacity - 3)
        text.resize(kCapacity - 3);
    text += text.substr(0, 3);
    text_ = text;
    // The new text may be shorter than the old one, which would leave the position beyond its end.
    if (position_ + 3 > text_.size())
        position_ = 0;
}

std::string CStatusScroller::NextWindow()
{
    if (text_.size() < 4) {
        position_ = 0;
        return text_;
    }
    // A line of 27 characters has size 30 with the repeat. Position 26 still shows the last
    // character and the first three; 27 goes back to 0.
    if (position_ + 3 >= text_.size())
        position_ = 0;
    if (position_ == 0 && ReadAddress())
        Build();
    std::string window = text_.substr(position_);
    ++position_;
    return window;
}

// Jumps to the next section. The section's index is looked up in the old marks before Build
// replaces them, then turned into an offset in the new text. With marks 15 and 27 and position 16,
// index 1 is chosen. An index that the new text lacks restarts at 0.
void CStatusScroller::RestartAtSegment()
{
    int n = kSegments - 1;
    for (int i = 0; i < kSegments - 1; ++i) {
        if (segments_[i] == kNoSegment || segments_[i] >= position_) {
            n = i;
            break;
        }
    }
    Build();
    position_ = segments_[n] == kNoSegment ? 0 : segments_[n];
}

} // namespace sim
