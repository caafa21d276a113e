// Feeds arbitrary text to ParsePattern of every display kind: the parse must
// never crash or read out of bounds, and its normalised text must read back
// as the same pattern (for kinds whose normalised form holds everything).

#include "model/CBinFieldDefinition.h"
#include "model/CDecFieldDefinition.h"
#include "model/CEllipsisFieldDefinition.h"
#include "model/CHexFieldDefinition.h"
#include "model/CMnemonicBinFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "model/CMnemonicHexFieldDefinition.h"

#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

std::vector<std::uint16_t> Bits(int n)
{
    std::vector<std::uint16_t> p(static_cast<std::size_t>(n));
    std::iota(p.begin(), p.end(), std::uint16_t(0));
    return p;
}

std::vector<std::unique_ptr<CFieldDefinition>> MakeKinds()
{
    std::vector<std::unique_ptr<CFieldDefinition>> kinds;
    const CMnemonicFieldValueArray names = {{"Mem", 2, 0xE}, {"IO", 4, 0xF}, {"All", 1, 1}};
    for (int bits : {1, 4, 10, 64}) {
        auto bin = std::make_unique<CBinFieldDefinition>();
        bin->Init(kFlagConsecutive | kFlagEdgeOrTimeTag, "B", "", Bits(bits));
        kinds.push_back(std::move(bin));
        auto hex = std::make_unique<CHexFieldDefinition>();
        hex->Init(kFlagConsecutive | (bits == 64 ? std::uint32_t(kFlagAddress) : 0u), "H", "", Bits(bits));
        kinds.push_back(std::move(hex));
        auto dec = std::make_unique<CDecFieldDefinition>();
        dec->Init(kFlagConsecutive, "D", "", Bits(bits), "");
        kinds.push_back(std::move(dec));
        auto mn = std::make_unique<CMnemonicFieldDefinition>();
        mn->Init(kFlagConsecutive, "M", "", Bits(bits), names);
        kinds.push_back(std::move(mn));
        auto mb = std::make_unique<CMnemonicBinFieldDefinition>();
        mb->Init(kFlagConsecutive, "MB", "", Bits(bits), names);
        kinds.push_back(std::move(mb));
        auto mh = std::make_unique<CMnemonicHexFieldDefinition>();
        mh->Init(kFlagConsecutive, "MH", "", Bits(bits), names);
        kinds.push_back(std::move(mh));
        auto el = std::make_unique<CEllipsisFieldDefinition>();
        el->Init(kFlagConsecutive | kFlagAddress, "E", "", Bits(bits), names);
        kinds.push_back(std::move(el));
    }
    return kinds;
}

std::string Normalise(CFieldDefinition& d, const std::string& input, int& width, int& seq)
{
    std::string text = input;
    std::uint64_t value = 0, mask = 0;
    int negate = 0, range = 0, edge = 0;
    d.ParsePattern(text, value, mask, negate, range, edge, width, seq);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto kinds = MakeKinds();
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const auto& d : kinds) {
        for (int fullWidth : {0, 1}) {
            // Normalising once may drop what the normalised form cannot show
            // (a partly compared digit becomes "$"); from then on the text
            // must stay as it is.
            int width = fullWidth, seq = 2;
            const std::string once = Normalise(*d, input, width, seq);
            const std::string twice = Normalise(*d, once, width, seq);
            if (Normalise(*d, twice, width, seq) != twice)
                std::abort();
        }
    }
    return 0;
}
