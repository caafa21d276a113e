/*
 * Manages the list of search patterns for one bus type and sampling mode, and turns the enabled
 * ones into a binary search block. Init picks the bus model and creates the patterns; the editing
 * methods refuse duplicate names and apply column changes across the patterns; Serialize stores
 * the setup or replaces its contents from an archive. BuildSearchPatterns encodes the result for
 * either the host or the instrument. Adding patterns or fields needs model_, which Init sets and
 * RemoveAllPatterns resets to null.
 */
#include "search/CSearchSetup.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/CSearchField.h"
#include "model/ModelRegistry.h"
#include "model/PatternArchive.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "search/CSearchEventPattern.h"
#include "search/SearchRequest.h"

#include <cstdlib>
#include <stdexcept>

namespace {

const CFieldDefinitionArray kNoColumns;

const CFieldDefinitionArray& ColumnsAt(const std::vector<CFieldDefinitionArray>& columns, int i)
{
    return i >= 0 && std::size_t(i) < columns.size() ? columns[std::size_t(i)] : kNoColumns;
}

} // namespace

CSearchSetup::CSearchSetup() = default;

CSearchSetup::~CSearchSetup() { RemoveAllPatterns(); }

int CSearchSetup::GetBusType() const { return model_ ? model_->GetBusType() : -1; }

void CSearchSetup::Init(int busType, int samplingMode, const std::vector<CFieldDefinitionArray>& columns,
                        bool waveform, std::uint32_t capabilities)
{
    model_ = model::GetModelDefinition(busType);
    // The waveform flag chooses the view only for PCI and PCI-X in sampling mode 1; PCI Express is
    // fixed at 0, and any other case keeps the viewType_ already held.
    if ((busType == CModelDefinition::kBusPci || busType == CModelDefinition::kBusPcix) && samplingMode == 1)
        viewType_ = waveform ? 1 : 0;
    else if (busType == CModelDefinition::kBusPcie)
        viewType_ = 0;
    samplingMode_ = samplingMode;
    capabilities_ = capabilities;
    if (!model_)
        return;
    name_ = model_->GetSamplingModeName(samplingMode);
    const std::string& id = model_->GetBusIdentifier();
    int number = 0;
    // The counter is captured by reference and runs on across packet types, which keeps the
    // generated names distinct: identifier X gives SearchX0, SearchX1 and so on.
    auto add = [&](const CFieldDefinitionArray& cols, int packetType) {
        auto p = std::make_unique<CSearchEventPattern>();
        p->Create(plat::Format("Search%s%d", id.c_str(), number++), cols,
                  model_->GetFieldDefinitions(0, samplingMode, packetType), 1, capabilities_, packetType);
        patterns_.push_back(std::move(p));
    };
    if (model_->GetBusType() < CModelDefinition::kBusPcie) {
        for (int i = 0; i < model_->GetMaxEvents(); ++i)
            add(ColumnsAt(columns, 0), 0);
    } else {
        // Packet type 0 is skipped. A type with parameter 2 and a non-empty column set gets two
        // patterns; a type lacking either gets none.
        for (int t = 1; t < model_->GetPacketTypeCount(); ++t) {
            const int k = model_->GetPacketTypeParameter(t);
            if (k <= 0 || ColumnsAt(columns, t).empty())
                continue;
            for (int i = 0; i < k; ++i)
                add(ColumnsAt(columns, t), t);
        }
    }
    if (!patterns_.empty())
        patterns_.front()->SetEnabled(true);
}

bool CSearchSetup::Matches(int busType, int samplingMode, bool waveform) const
{
    if (!model_ || model_->GetBusType() != busType || samplingMode != samplingMode_)
        return false;
    return waveform ? (viewType_ == 1 || viewType_ == 2) : (viewType_ == 0 || viewType_ == 2);
}

CSearchEventPattern* CSearchSetup::GetPattern(int index) const
{
    return index >= 0 && index < GetPatternCount() ? patterns_[std::size_t(index)].get() : nullptr;
}

CSearchField* CSearchSetup::GetField(int pattern, int field) const
{
    const CSearchEventPattern* p = GetPattern(pattern);
    return p ? p->GetField(field) : nullptr;
}

const std::string& CSearchSetup::GetPatternName(int index) const
{
    if (!GetPattern(index))
        throw std::out_of_range("search pattern index");
    return patterns_[std::size_t(index)]->GetName();
}

bool CSearchSetup::IsPatternEnabled(int index) const
{
    if (!GetPattern(index))
        throw std::out_of_range("search pattern index");
    return patterns_[std::size_t(index)]->IsEnabled();
}

void CSearchSetup::SetPatternEnabled(int index, bool enabled)
{
    if (!GetPattern(index))
        throw std::out_of_range("search pattern index");
    patterns_[std::size_t(index)]->SetEnabled(enabled);
}

// The except index lets RenamePattern skip the pattern itself, so keeping the same name is
// accepted; InsertPattern passes -1, which matches no index.
bool CSearchSetup::NameTaken(const std::string& name, int except) const
{
    for (int i = 0; i < GetPatternCount(); ++i)
        if (i != except && patterns_[std::size_t(i)]->GetName() == name)
            return true;
    return false;
}

bool CSearchSetup::InsertPattern(int index, const std::string& name, int packetType)
{
    if (index < 0 || index > GetPatternCount() || NameTaken(name, -1) || !model_)
        return false;
    auto p = std::make_unique<CSearchEventPattern>();
    CFieldDefinitionArray columns;
    // A parallel bus takes the column layout from the first pattern; with no pattern left there is
    // none to take, and the insert is refused.
    if (model_->GetBusType() < CModelDefinition::kBusPcie) {
        if (patterns_.empty())
            return false;
        patterns_.front()->GetFieldDefinitions(columns, true);
        packetType = 0;
    } else {
        // For PCI Express the first pattern of the same packet type supplies the columns, or else
        // the model's default trace fields. If neither exists, columns stays empty and the new
        // pattern has no fields.
        const CSearchEventPattern* same = nullptr;
        for (const auto& q : patterns_)
            if (q->GetPacketType() == packetType) {
                same = q.get();
                break;
            }
        if (same)
            same->GetFieldDefinitions(columns, true);
        else if (const CFieldDefinitionArray* d = model_->GetDefaultTraceFields(1, samplingMode_, packetType))
            columns = *d;
    }
    p->Create(name, columns, model_->GetFieldDefinitions(0, samplingMode_, packetType), 1, capabilities_,
              packetType);
    patterns_.insert(patterns_.begin() + index, std::move(p));
    return true;
}

bool CSearchSetup::RenamePattern(int index, const std::string& name)
{
    if (!GetPattern(index) || NameTaken(name, index))
        return false;
    patterns_[std::size_t(index)]->SetName(name);
    return true;
}

bool CSearchSetup::RemovePattern(int index)
{
    if (!GetPattern(index))
        return false;
    patterns_.erase(patterns_.begin() + index);
    return true;
}

void CSearchSetup::RemoveAllPatterns()
{
    patterns_.clear();
    // Without a model, GetBusType gives -1 and InsertPattern, InsertFieldInAll and loading refuse
    // until one is set again.
    model_ = nullptr;
}

bool CSearchSetup::InsertFieldInAll(int index, CFieldDefinition* column)
{
    if (!model_ || !column)
        return false;
    CFieldDefinition* d = model_->FindFieldDefinition(0, samplingMode_, column->GetName(), 0);
    if (!d)
        return false;
    // Starts false so that an empty pattern list reports failure.
    bool ok = false;
    for (const auto& p : patterns_) {
        auto f = std::make_unique<CSearchField>();
        f->SetDefinition(d, column, 1);
        ok = p->InsertField(index, std::move(f));
        if (!ok)
            return false;
    }
    return ok;
}

bool CSearchSetup::RemoveFieldFromAll(int index)
{
    bool ok = false;
    for (const auto& p : patterns_) {
        ok = p->RemoveField(index);
        if (!ok)
            return false;
    }
    return ok;
}

bool CSearchSetup::MoveFieldInAll(int from, int to)
{
    bool ok = false;
    for (const auto& p : patterns_) {
        ok = p->MoveField(from, to);
        if (!ok)
            return false;
    }
    return ok;
}

bool CSearchSetup::IsPatternSelected(int set, int bit) const
{
    // The limit of 32 matches the word size, as a shift by 32 or more would be undefined. A word
    // of 5 means bits 0 and 2 are selected.
    if (set < 0 || std::size_t(set) >= selectionSets_.size() || bit < 0 || bit >= 32)
        return false;
    return (selectionSets_[std::size_t(set)] >> bit) & 1u;
}

void CSearchSetup::SetPatternSelected(int set, int bit, bool selected)
{
    if (set < 0 || std::size_t(set) >= selectionSets_.size() || bit < 0 || bit >= 32)
        return;
    std::uint32_t& w = selectionSets_[std::size_t(set)];
    w = selected ? (w | (1u << bit)) : (w & ~(1u << bit));
}

void CSearchSetup::SetExtInputName(int index, const std::string& name)
{
    if (index < 0)
        return;
    // The list grows on demand, and slots skipped over stay empty, which ExpandExtFieldName treats
    // as having no name.
    if (std::size_t(index) >= extInputNames_.size())
        extInputNames_.resize(std::size_t(index) + 1);
    extInputNames_[std::size_t(index)] = name;
}

std::string CSearchSetup::ExpandExtFieldName(const std::string& name) const
{
    if (name.size() < 4 || name.compare(0, 3, "EXT") != 0)
        return name;
    std::size_t n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        // Testing n against the list size before each digit ends the loop before n could overflow:
        // with 4 names, EXT999 stops at the second 9, as 9 is above 4. EXT1A comes back unchanged.
        if (name[i] < '0' || name[i] > '9' || n > extInputNames_.size())
            return name;
        n = n * 10 + std::size_t(name[i] - '0');
    }
    if (n < extInputNames_.size() && !extInputNames_[n].empty())
        return extInputNames_[n];
    return name;
}

// ---- Record -------------------------------------------------------------------------------

CSearchSetup::LoadResult CSearchSetup::Serialize(plat::Archive& ar)
{
    using namespace patternarchive;
    if (ar.IsStoring()) {
        // The order written here is the order read below; a new item needs a higher version and a
        // default for records without it.
        ar << kVersion << U32(GetBusType());
        ar.WriteString(name_);
        ar << U32(samplingMode_) << U32(viewType_) << U32(startFrom_) << U32(searchDirection_)
           << U32(streamDirection_) << U32(wrapAround_) << U32(usePatterns_) << capabilities_
           << U32(GetPatternCount());
        ar.WriteCount(static_cast<std::uint32_t>(selectionSets_.size()));
        for (const std::uint32_t w : selectionSets_)
            ar << w;
        for (const auto& p : patterns_) {
            // The enabled state is written here because the pattern's own record does not hold it.
            ar << U32(p->IsEnabled() ? 1 : 0);
            p->Serialize(ar);
        }
        return kLoaded;
    }

    const std::uint32_t version = LoadU32(ar);
    if (version < 1 || version > kVersion)
        throw plat::ArchiveError(plat::Format("Unknown version %u of a search setup.", version));
    const int busType = LoadInt(ar);
    std::string name = ar.ReadString();
    const int samplingMode = LoadInt(ar);
    const int viewType = LoadInt(ar);
    const int startFrom = LoadInt(ar);
    const int searchDirection = LoadInt(ar);
    // Records below version 4 hold no stream direction and get 2; below version 3, usePatterns
    // becomes 1 and the capabilities 0.
    const int streamDirection = version >= 4 ? LoadInt(ar) : 2;
    const int wrapAround = LoadInt(ar);
    const int usePatterns = version >= 3 ? LoadInt(ar) : 1;
    const std::uint32_t capabilities = version >= 3 ? LoadU32(ar) : 0;
    const std::uint32_t count = LoadU32(ar);
    // A version 1 record has no selection sets and gets four cleared ones.
    std::vector<std::uint32_t> sets(4, 0);
    if (version >= 2) {
        const std::uint32_t n = ar.ReadCount(4);
        sets.assign(n, 0);
        for (std::uint32_t& w : sets)
            ar >> w;
    }
    // An enabled word and a pattern record take at least 17 bytes.
    ar.RequireRemaining(std::uint64_t(count) * 17);
    std::vector<std::unique_ptr<CSearchEventPattern>> patterns;
    for (std::uint32_t i = 0; i < count; ++i) {
        const bool enabled = LoadU32(ar) != 0;
        auto p = std::make_unique<CSearchEventPattern>();
        p->Serialize(ar);
        p->SetEnabled(enabled);
        patterns.push_back(std::move(p));
    }
    // The whole record is read: now it may be refused without a trace.
    if (!model_ || busType != model_->GetBusType())
        return kWrongBus;
    if (samplingMode != samplingMode_)
        return kWrongSamplingMode;
    name_ = std::move(name);
    viewType_ = viewType;
    startFrom_ = startFrom;
    searchDirection_ = searchDirection;
    streamDirection_ = streamDirection;
    wrapAround_ = wrapAround;
    usePatterns_ = usePatterns;
    capabilities_ = capabilities;
    selectionSets_ = std::move(sets);
    patterns_ = std::move(patterns);
    // Loaded fields have names but no definitions yet. Binding comes last because it walks
    // patterns_ and uses viewType_ to choose the column table.
    BindAll();
    return kLoaded;
}

void CSearchSetup::BindAll()
{
    for (const auto& p : patterns_)
        p->BindFields(*model_, samplingMode_, viewType_);
}

// Moves the patterns together with model_, samplingMode_ and viewType_, since the fields are bound
// to definitions of that model. extInputNames_ is left as it is.
void CSearchSetup::TakeContents(CSearchSetup& other)
{
    capabilities_ = other.capabilities_;
    selectionSets_ = std::move(other.selectionSets_);
    searchDirection_ = other.searchDirection_;
    streamDirection_ = other.streamDirection_;
    startFrom_ = other.startFrom_;
    wrapAround_ = other.wrapAround_;
    usePatterns_ = other.usePatterns_;
    patterns_ = std::move(other.patterns_);
    model_ = other.model_;
    samplingMode_ = other.samplingMode_;
    viewType_ = other.viewType_;
    name_ = std::move(other.name_);
    // A moved-from vector has no guaranteed contents, so the source gets four cleared sets.
    other.selectionSets_.assign(4, 0);
}

// ---- Search block -------------------------------------------------------------------------

std::vector<std::uint8_t> CSearchSetup::BuildSearchPatterns(bool hostSearch) const
{
    using namespace searchrequest;
    // The block is a head, holding the pattern count and one header word per pattern, followed by
    // one body per pattern. Enabled patterns are taken in list order up to kMaxBlockPatterns; with
    // none, the block is just the head with count 0.
    std::vector<const CSearchEventPattern*> enabled;
    for (const auto& p : patterns_)
        if (p->IsEnabled() && enabled.size() < std::size_t(kMaxBlockPatterns))
            enabled.push_back(p.get());
    const int planes = model_ ? model_->GetPatternPlaneCount() : 0;
    const int words = model_ ? (hostSearch ? model_->GetSampleWordCount() : model_->GetPatternWordCount()) : 0;
    const bool pcie = model_ && model_->GetBusType() >= CModelDefinition::kBusPcie;
    const bool codeWords = pcie && !hostSearch;
    // With 2 planes of 4 words a body takes 32 bytes, or 40 for PCI Express on the instrument,
    // where two code words come first. This must equal what the loop below adds to its write
    // position per pattern.
    const std::size_t patternBytes = std::size_t(planes) * std::size_t(words) * 4 + (codeWords ? 8 : 0);
    std::vector<std::uint8_t> block(kHeadSize + patternBytes * enabled.size(), 0);
    WriteWord(block, kOffPatternCount, static_cast<std::uint32_t>(enabled.size()));
    std::size_t at = kHeadSize;
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        const CSearchEventPattern& p = *enabled[i];
        // Planes lie one after another, so word 0 of plane 1 is buffer[words]. Each pattern needs
        // a new zeroed buffer, because encoding ORs into it.
        std::vector<std::uint32_t> buffer(std::size_t(planes) * std::size_t(words), 0);
        std::uint32_t compare = 0;
        p.EncodeSearchPattern(hostSearch, buffer, compare, words, planes);
        std::uint32_t header = static_cast<std::uint32_t>(p.GetPacketType());
        if (pcie) {
            const std::uint32_t code = CompareCode(compare, hostSearch);
            int direction = 3;
            if (!hostSearch) {
                direction = model_->ExtractPatternSelector(buffer, 0);
            } else if (planes >= 2 && words > 0) {
                // The host buffer's direction bits: the first word of the
                // value plane, cleared in the first word of both planes.
                const std::uint32_t bits = buffer[std::size_t(words)] & 3u;
                // Cleared after the bits were read and before the buffer is written, so the
                // direction reaches the block only in the header word.
                buffer[0] &= ~3u;
                buffer[std::size_t(words)] &= ~3u;
                // No direction bit set counts as both directions, so 0 becomes 3.
                direction = bits == 0 ? 3 : int(bits);
            }
            const std::uint32_t k = static_cast<std::uint32_t>(PacketClass(p.GetPacketType()));
            // With direction 1, first is k | code and second is the code alone; with 2 the roles
            // swap, and with 3 both carry k.
            const std::uint32_t first = ((direction & 1) ? k : 0) | code;
            const std::uint32_t second = ((direction & 2) ? k : 0) | code;
            if (hostSearch) {
                // Bits 3 to 7 of second move to bits 25 to 29, so 0x28 becomes 0x0A000000, and
                // direction fills bits 30 and 31. The packet type is already in the low bits.
                header |= (second & 0xF8u) << 22;
                header |= static_cast<std::uint32_t>(direction & 3) << 30;
            } else {
                WriteWord(block, at, first);
                WriteWord(block, at + 4, second);
                at += 8;
            }
        }
        WriteWord(block, kOffHeaderWords + 4 * i, header);
        for (const std::uint32_t w : buffer) {
            WriteWord(block, at, w);
            at += 4;
        }
    }
    return block;
}
