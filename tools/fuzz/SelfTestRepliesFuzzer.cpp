// Feeds one payload to the memory self test's reply readers, as the self
// test dialog receives it: HOST_CMD_MEM_SELF_TEST_RESULT (read when it holds
// at least 32 bytes, then placed in the test tree and described with and
// without errors seen) and HOST_CMD_PROGRESS (read when it holds exactly 12
// bytes). The fields must be the payload's little-endian words, the place
// inside the tree's table and the outcome's flags agree with its texts.

#include "FuzzSupport.h"

#include "comm/SelfTestRules.h"

#include <cstdlib>

namespace {

std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void CheckResult(const std::uint8_t* data, std::size_t size)
{
    const auto r = selftest::ReadResult(data, size);
    if (!r) {
        if (size >= 32) std::abort();
        return;
    }
    if (size < 32) std::abort();
    const std::uint32_t fields[8] = {r->kind, r->subKind, r->code, r->result, r->count, r->address, r->read, r->written};
    for (std::size_t i = 0; i < 8; ++i)
        if (fields[i] != Le32(data + 4 * i)) std::abort();

    const selftest::Place place = selftest::Locate(*r);
    if (place.root < 0 || place.root >= selftest::kRoots) std::abort();
    if (place.area < 0 || place.area >= selftest::kAreasPerRoot[place.root]) std::abort();
    for (const std::string& name : selftest::PlaceNames(place))
        if (name.empty()) std::abort();

    for (bool errorsSeen : {false, true}) {
        const selftest::Outcome o = selftest::Describe(*r, errorsSeen);
        const std::uint32_t code = r->result;
        if (o.failure != !o.boxText.empty()) std::abort();
        if (o.failure != (code == 0 || (code >= 5 && code != 10))) std::abort();
        if (o.startsTest != (code == 2 || code == 3)) std::abort();
        if (o.finish != (code == 4 || code == 10)) std::abort();
        if (o.logKind != (o.failure ? 2 : code == 1 || code == 4 ? 1 : 0)) std::abort();
        if ((o.logKind == 0) != o.logText.empty()) std::abort();
    }
}

void CheckProgress(const std::uint8_t* data, std::size_t size)
{
    const auto p = selftest::ReadProgress(data, size);
    if (!p) {
        if (size == 12) std::abort();
        return;
    }
    if (size != 12 || p->kind != Le32(data) || p->done != Le32(data + 4) || p->total != Le32(data + 8)) std::abort();
    const int percent = selftest::ProgressPercent(*p);
    if (percent < 0 || percent > 100) std::abort();
    if (p->total != 0 && p->done <= p->total && percent != static_cast<int>(std::uint64_t(p->done) * 100 / p->total))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!data) size = 0;
    CheckResult(data, size);
    CheckProgress(data, size);
    return 0;
}
