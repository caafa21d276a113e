#include "plugins/simulator/board27x/XmcSampleReader.h"

#include <algorithm>
#include <functional>

namespace sim {

namespace {
const char kStartText[] = "STATISTICS CHART DATA START";
constexpr std::uint64_t kStartLength = sizeof kStartText - 1;   // 27 bytes read at each offset
constexpr std::uint64_t kCompared = kStartLength - 1;            // of which the first 26 must match
} // namespace

std::uint64_t CXmcSampleReader::FindDataStart(const std::uint8_t* data, std::uint64_t size)
{
    if (!data || size < kStartLength)
        return kDefaultDataStart;
    // A match needs its 27 bytes inside the file: search the 26 compared
    // characters among the offsets that have them.
    const std::uint8_t* end = data + (size - kStartLength) + kCompared;
    const std::uint8_t* at = std::search(data, end, std::boyer_moore_horspool_searcher(kStartText, kStartText + kCompared));
    return at == end ? kDefaultDataStart : static_cast<std::uint64_t>(at - data) + kStartLength;
}

bool CXmcSampleReader::OpenChart(const std::string& path)
{
    dataStart_ = 0;
    if (!Open(path))
        return false;
    dataStart_ = FindDataStart(Data(), Size());
    Locate(dataStart_ + 4, dataStart_ + 8);
    return true;
}

} // namespace sim
