#include "XmcTestSupport.h"

#include "comm/DeviceCommands.h"

namespace simtest {
namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.resize(out.size() + 4);
    qb::comm::WriteLe32(out.data() + out.size() - 4, v);
}

} // namespace

std::vector<std::uint8_t> BuildXmcImage(const XmcImage& image)
{
    std::vector<std::uint8_t> out;
    const std::uint32_t header[10] = {0x77,
                                      image.control,
                                      image.depth,
                                      image.post,
                                      image.recording,
                                      0,
                                      image.option,
                                      static_cast<std::uint32_t>(image.patterns.size()),
                                      static_cast<std::uint32_t>(image.extraWords.size()),
                                      static_cast<std::uint32_t>(image.states.size())};
    for (std::uint32_t w : header)
        PutWord(out, w);
    for (const auto& p : image.patterns) {
        PutWord(out, p.enable1);
        PutWord(out, p.enable0);
        out.resize(out.size() + 112, p.fill);
    }
    for (std::uint32_t w : image.extraWords)
        PutWord(out, w);
    for (const SeqState& s : image.states) {
        PutWord(out, 0);
        PutWord(out, s.kind);
        out.resize(out.size() + 32, image.stateEvents);
        PutWord(out, static_cast<std::uint32_t>(s.targets.size()));
        for (std::uint32_t t : s.targets) {
            PutWord(out, 0);
            PutWord(out, t);
            out.resize(out.size() + 32, 0xFF);
        }
    }
    return out;
}

std::vector<std::uint8_t> DebugRequest(std::uint32_t kind, std::uint32_t address, std::uint32_t length,
                                       const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : {0u, 0u, kind, address, length, 0u})
        PutWord(out, w);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> UntriggeredRawImage(const simdata::PcieTrace& trace)
{
    std::vector<std::uint8_t> image = simdata::PcieRawTraceImage(trace);
    for (std::size_t at : {60u, 88u})   // trigger bits of link 1 and link 0
        qb::comm::WriteLe32(image.data() + at, 0);
    for (std::size_t at : {256u + 8u, 304u + 8u})   // trigger pointers of both control blocks
        qb::comm::WriteLe32(image.data() + at, qb::comm::ReadLe32(image.data() + at) & 0x7FFFFFFFu);
    return image;
}

} // namespace simtest
