/*
 * Holds the setups in a vector of owning pointers and looks them up by bus type, sampling mode and
 * waveform flag. A trace view's request finds or makes a setup and then refreshes its external
 * input names. Filing writes a count, then three key words ahead of each record; loading uses
 * those keys to initialise a temporary setup, which parses the record. Merging waits until the
 * last record has been read, so an exception on the way leaves the held setups as they were.
 */
#include "search/CSearchSetupList.h"

#include "model/PatternArchive.h"
#include "platform/Archive.h"
#include "search/CSearchSetup.h"

#include <utility>

namespace {

// The three keys go first because the loader needs them to Init a setup before that setup can
// parse its own record.
void StoreRecord(plat::Archive& ar, CSearchSetup& s)
{
    using namespace patternarchive;
    ar << U32(s.GetBusType()) << U32(s.GetSamplingMode()) << U32(s.GetViewType());
    s.Serialize(ar);
}

} // namespace

CSearchSetupList::CSearchSetupList() = default;
CSearchSetupList::~CSearchSetupList() = default;

CSearchSetup* CSearchSetupList::Find(int busType, int samplingMode, bool waveform) const
{
    for (const auto& s : setups_)
        if (s->Matches(busType, samplingMode, waveform))
            return s.get();
    return nullptr;
}

CSearchSetup* CSearchSetupList::GetSetupAt(int index) const
{
    return index >= 0 && index < GetSearchSetupCount() ? setups_[std::size_t(index)].get() : nullptr;
}

CSearchSetup* CSearchSetupList::GetSearchSetup(int busType, int samplingMode, bool waveform, bool serial,
                                               bool create, const std::vector<CFieldDefinitionArray>& fields,
                                               const std::vector<std::string>& extInputNames)
{
    CSearchSetup* s = Find(busType, samplingMode, waveform);
    if (!s) {
        if (!create)
            return nullptr;
        auto made = std::make_unique<CSearchSetup>();
        made->Init(busType, samplingMode, fields, waveform, capabilities_);
        // The raw pointer stays good after the move: the vector owns setups by pointer, so its
        // growth moves pointers, not setups.
        s = made.get();
        setups_.push_back(std::move(made));
    }
    const int count = serial ? kSerialExtInputs : kParallelExtInputs;
    for (int i = 0; i < count; ++i)
        s->SetExtInputName(i, std::size_t(i) < extInputNames.size() ? extInputNames[std::size_t(i)] : std::string());
    return s;
}

void CSearchSetupList::SerializeSearchSetups(plat::Archive& ar, std::vector<std::string>* messages,
                                             const CSearchSetup* one)
{
    using namespace patternarchive;
    if (ar.IsStoring()) {
        if (one) {
            ar << std::int32_t(1);
            StoreRecord(ar, const_cast<CSearchSetup&>(*one));
            return;
        }
        ar << static_cast<std::int32_t>(setups_.size());
        for (const auto& s : setups_)
            StoreRecord(ar, *s);
        return;
    }

    std::int32_t count = 0;
    ar >> count;
    if (count <= 0)
        return;
    // Keys and the smallest setup record (version 1, empty name): 45 bytes.
    ar.RequireRemaining(std::uint64_t(count) * 45);
    std::vector<std::pair<std::unique_ptr<CSearchSetup>, bool>> parsed;   // setup, key's waveform flag
    std::vector<std::string> refusals;
    for (std::int32_t i = 0; i < count; ++i) {
        const int busType = LoadInt(ar);
        const int samplingMode = LoadInt(ar);
        const bool waveform = LoadInt(ar) == 1;
        auto s = std::make_unique<CSearchSetup>();
        // No view is involved in a load, so the column lists are empty; the keys give Serialize
        // the bus and sampling mode to check the record against.
        s->Init(busType, samplingMode, {}, waveform, capabilities_);
        switch (s->Serialize(ar)) {
        case CSearchSetup::kLoaded:
            parsed.emplace_back(std::move(s), waveform);
            break;
        case CSearchSetup::kWrongBus:
            refusals.push_back(CSearchSetup::kWrongBusText);
            break;
        case CSearchSetup::kWrongSamplingMode:
            refusals.push_back(CSearchSetup::kWrongSamplingModeText);
            break;
        }
    }
    // Everything read: merge.
    for (auto& [s, waveform] : parsed) {
        // A held setup takes the contents in place, so pointers already handed out stay valid.
        // Find runs again for each record and also sees setups appended earlier in this loop, so
        // of two records with the same key the later one's contents win.
        if (CSearchSetup* held = Find(s->GetBusType(), s->GetSamplingMode(), waveform))
            held->TakeContents(*s);
        else
            setups_.push_back(std::move(s));
    }
    if (messages)
        messages->insert(messages->end(), refusals.begin(), refusals.end());
}
