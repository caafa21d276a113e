/*
 * Builds, edits, copies and stores the event patterns and sequencers of one sampling mode. Init
 * fills both lists from the bus model; the edit methods then check indexes and names before they
 * change anything. Sequencers reach the patterns through their owner pointer, so patterns are
 * created or read first and removed last, and a swap must set the owners again. Assignment and
 * both kinds of loading work on a local sub-setup and swap it in at the end, which keeps the old
 * content if a step throws.
 */
#include "setup/analyzer/CSubSetup.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/analyzer/SetupFileError.h"
#include "setup/sequencer/CSequencer.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The index in except is left out, so that a renamed pattern does not clash with itself. The
// default -1 matches no index, so every pattern is compared.
bool HasPatternName(const std::vector<CEventPattern*>& patterns, const std::string& name, int except = -1)
{
    for (std::size_t i = 0; i < patterns.size(); ++i)
        if (static_cast<int>(i) != except && patterns[i]->GetName() == name)
            return true;
    return false;
}

} // namespace

CSubSetup::CSubSetup(int busType) : busType_(busType) {}

CSubSetup::CSubSetup(int busType, int samplingMode, std::uint32_t optionFlags) : busType_(busType)
{
    Init(busType, samplingMode, optionFlags);
}

CSubSetup::CSubSetup(const CSubSetup& other) : busType_(other.busType_) { *this = other; }

CSubSetup& CSubSetup::operator=(const CSubSetup& other)
{
    if (this == &other)
        return *this;
    // The local takes the old content in the swap and frees it when it goes out of scope.
    CSubSetup copy(other.busType_);
    copy.name_ = other.name_;
    copy.samplingMode_ = other.samplingMode_;
    copy.optionFlags_ = other.optionFlags_;
    for (const CEventPattern* p : other.patterns_)
        copy.patterns_.push_back(new CEventPattern(*p));
    // The new sequencers are built with the copy as owner, whose patterns are already in place by
    // now.
    for (const auto& s : other.sequencers_)
        copy.sequencers_.push_back(std::make_unique<CSequencer>(*s, &copy, true));
    Swap(copy);
    return *this;
}

CSubSetup::~CSubSetup() { RemoveAll(); }

void CSubSetup::Swap(CSubSetup& other) noexcept
{
    std::swap(sequencers_, other.sequencers_);
    std::swap(patterns_, other.patterns_);
    std::swap(name_, other.name_);
    std::swap(samplingMode_, other.samplingMode_);
    std::swap(optionFlags_, other.optionFlags_);
    std::swap(busType_, other.busType_);
    // The sequencers changed lists but still point to their former owner. Callers swap with a
    // local object, so without this step they would keep a pointer to something about to be
    // destroyed.
    for (auto& s : sequencers_)
        s->SetOwner(this);
    for (auto& s : other.sequencers_)
        s->SetOwner(&other);
}

void CSubSetup::RemoveAll()
{
    // Sequencers can refer to patterns, so they go while the patterns still exist.
    sequencers_.clear();
    // The list holds raw pointers, so clearing it alone would free nothing.
    for (CEventPattern* p : patterns_)
        delete p;
    patterns_.clear();
}

CModelDefinition* CSubSetup::GetModelDefinition() const { return model::GetModelDefinition(busType_); }

// The lookup uses the current bus type and sampling mode, so both must be set before the call.
// Null means that there is no model or that the model returned no table.
const std::vector<CFieldDefinition*>* CSubSetup::EventTable(int packetType) const
{
    const CModelDefinition* m = GetModelDefinition();
    return m ? m->GetDefaultTraceFields(0, samplingMode_, packetType) : nullptr;
}

void CSubSetup::Init(int busType, int samplingMode, std::uint32_t optionFlags)
{
    RemoveAll();
    // These are set before the model lookup and before EventTable, which read them from the
    // members.
    busType_ = busType;
    samplingMode_ = samplingMode;
    optionFlags_ = optionFlags;
    const CModelDefinition* m = GetModelDefinition();
    // Without a model both lists stay empty and the former name is kept.
    if (!m)
        return;
    const std::string prefix = m->GetBusIdentifier();
    name_ = m->GetSamplingModeName(samplingMode);
    // The option flag chooses between the model's full field definitions and its default trace
    // fields.
    auto table = [&](int packetType) {
        return (optionFlags & kFullFieldTable) ? m->GetFieldDefinitions(0, samplingMode, packetType)
                                               : EventTable(packetType);
    };
    static const CFieldDefinitionArray kEmpty;
    auto make = [&](const std::string& name, const CFieldDefinitionArray* defs, int editable, int packetType) {
        auto* p = new CEventPattern;
        // A missing table gives a pattern created from an empty field list instead of a null
        // dereference.
        p->Create(name, defs ? *defs : kEmpty, editable, optionFlags, packetType);
        patterns_.push_back(p);
    };
    // Below kBusPcie all patterns share the table of packet type 0. With a maximum of 8 events
    // this makes nine patterns: "Anything", then the prefix with 0 to 7.
    if (m->GetBusType() < CModelDefinition::kBusPcie) {
        const CFieldDefinitionArray* defs = table(0);
        make("Anything", defs, 0, 0);
        for (int i = 0; i < m->GetMaxEvents(); ++i)
            make(prefix + std::to_string(i), defs, 1, 0);
    } else {
        // k runs on across the packet types, so the numbers in the names do not restart. With one
        // pattern of type 0 and two of type 1, the names are "Anything", prefix 0 and prefix 1. A
        // skipped type uses up no number.
        int k = 0;
        for (int t = 0; t < m->GetPacketTypeCount(); ++t) {
            const CFieldDefinitionArray* defs = table(t);
            const int n = m->GetPacketTypeParameter(t);
            if (n == 0 || !defs || defs->empty())
                continue;
            for (int i = 0; i < n; ++i, ++k)
                make(t == 0 ? std::string("Anything") : prefix + std::to_string(k - 1), defs, 1, t);
        }
    }
    // The order matters: DeleteEventPattern starts its usage check at index 1 and so passes over
    // this first sequencer.
    sequencers_.push_back(std::make_unique<CSequencer>(this, busType, samplingMode, "Single Event", true));
    sequencers_.push_back(std::make_unique<CSequencer>(this, busType, samplingMode, "Sequencer", false));
}

CEventPattern* CSubSetup::GetEventPattern(int n) const
{
    if (patterns_.empty())
        throw std::out_of_range("The sub-setup has no event patterns.");
    // The cast turns a negative n into a very large index, so the one comparison below covers both
    // ends of the range.
    const auto index = static_cast<std::size_t>(static_cast<unsigned>(n));
    return index < patterns_.size() ? patterns_[index] : patterns_[0];
}

bool CSubSetup::InsertEventPattern(int position, const std::string& name, int packetType)
{
    // A position equal to the count is allowed and appends.
    if (position < 0 || position > GetEventPatternCount() || HasPatternName(patterns_, name))
        return false;
    CFieldDefinitionArray defs;
    const CModelDefinition* m = GetModelDefinition();
    const bool parallel = !m || m->GetBusType() < CModelDefinition::kBusPcie;
    // The new pattern takes its field list from an existing one, so that it matches the current
    // layout and not the model's default. Below kBusPcie pattern 0 serves as the source.
    if (parallel) {
        if (!patterns_.empty())
            patterns_[0]->GetFieldDefinitions(defs);
    } else {
        // Here the layout depends on the packet type, so the source is the first pattern of the
        // same type. Only when there is none does the default table supply the fields.
        auto same = std::find_if(patterns_.begin(), patterns_.end(),
                                 [&](const CEventPattern* p) { return p->GetPacketType() == packetType; });
        if (same != patterns_.end())
            (*same)->GetFieldDefinitions(defs);
        else if (const CFieldDefinitionArray* table = EventTable(packetType))
            defs = *table;
    }
    auto* p = new CEventPattern;
    p->Create(name, defs, 1, optionFlags_, packetType);
    patterns_.insert(patterns_.begin() + position, p);
    return true;
}

bool CSubSetup::DeleteEventPattern(int n, bool check)
{
    if (n < 0 || n >= GetEventPatternCount())
        return false;
    CEventPattern* p = patterns_[static_cast<std::size_t>(n)];
    // A pattern still used by one of these sequencers is kept and the call gives false. With check
    // off no sequencer is asked, so the caller must know that the pattern is unused.
    if (check)
        for (std::size_t i = 1; i < sequencers_.size(); ++i)
            if (sequencers_[i]->IsEventUsed(p))
                return false;
    delete p;
    patterns_.erase(patterns_.begin() + n);
    return true;
}

bool CSubSetup::RenameEventPattern(int n, const std::string& newName)
{
    if (n < 0 || n >= GetEventPatternCount() || HasPatternName(patterns_, newName, n))
        return false;
    // The names are collected before the change, so the sequencers get the list with the old name
    // still in it. The pattern itself is renamed last.
    std::vector<std::string> names;
    for (const CEventPattern* p : patterns_)
        names.push_back(p->GetName());
    CEventPattern* p = patterns_[static_cast<std::size_t>(n)];
    const std::string oldName = p->GetName();
    for (auto& s : sequencers_)
        s->RenameEvent(oldName, newName, &names);
    p->SetName(newName);
    return true;
}

bool CSubSetup::InsertFieldIntoAll(int position, CFieldDefinition* definition)
{
    // Each pattern takes ownership of a field of its own, while the definition is shared. The
    // first refusal ends the loop; with no patterns the result is true.
    for (CEventPattern* p : patterns_) {
        auto field = std::make_unique<CField>();
        field->SetDefinition(definition, 1);
        if (!p->InsertField(position, std::move(field)))
            return false;
    }
    return true;
}

bool CSubSetup::RemoveFieldFromAll(int n)
{
    // With no patterns the result stays false, unlike in InsertFieldIntoAll.
    bool result = false;
    for (CEventPattern* p : patterns_)
        if (!(result = p->RemoveField(n)))
            break;
    return result;
}

bool CSubSetup::MoveFieldInAll(int from, int to)
{
    bool result = false;
    for (CEventPattern* p : patterns_)
        if (!(result = p->MoveField(from, to)))
            break;
    return result;
}

void CSubSetup::ResetFieldLayout()
{
    // Each pattern gets the default table of its own packet type, since the tables can differ
    // between types.
    for (CEventPattern* p : patterns_)
        p->ApplyTableLayout(EventTable(p->GetPacketType()));
}

CSequencer* CSubSetup::GetSequencer(int n) const
{
    return n >= 0 && n < GetSequencerCount() ? sequencers_[static_cast<std::size_t>(n)].get() : nullptr;
}

bool CSubSetup::InsertSequencer(int n, const std::string& name, bool after, bool createNew)
{
    // For n = 1 of 2 sequencers, after gives position 2, which appends; otherwise the new one goes
    // in at 1 and pushes the old one up.
    const int position = n + (after ? 1 : 0);
    if (position < 0 || position > GetSequencerCount())
        return false;
    for (const auto& s : sequencers_)
        if (s->GetName() == name)
            return false;
    std::unique_ptr<CSequencer> sequencer;
    if (createNew) {
        sequencer = std::make_unique<CSequencer>(this, busType_, samplingMode_, name, false);
    } else {
        // Copying needs an existing sequencer n. An n equal to the count is a valid position for a
        // new sequencer but has no source to copy.
        const CSequencer* source = GetSequencer(n);
        if (!source)
            return false;
        sequencer = std::make_unique<CSequencer>(*source, this, false);
        // Set to the name checked above, to keep names unique.
        sequencer->SetName(name);
    }
    sequencers_.insert(sequencers_.begin() + position, std::move(sequencer));
    return true;
}

bool CSubSetup::RenameSequencer(int n, const std::string& newName)
{
    if (n < 0 || n >= GetSequencerCount())
        return false;
    // The sequencer's own name is compared too, so renaming it to its present name gives false.
    for (const auto& s : sequencers_)
        if (s->GetName() == newName)
            return false;
    sequencers_[static_cast<std::size_t>(n)]->SetName(newName);
    return true;
}

bool CSubSetup::DeleteSequencer(int n)
{
    if (n < 0 || n >= GetSequencerCount())
        return false;
    sequencers_.erase(sequencers_.begin() + n);
    return true;
}

void CSubSetup::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        // Both counts come before the bodies, so that loading can check them against the remaining
        // size first. The bus type is not written.
        ar << kVersion << name_ << static_cast<std::uint32_t>(samplingMode_)
           << static_cast<std::uint32_t>(patterns_.size()) << static_cast<std::uint32_t>(sequencers_.size())
           << optionFlags_;
        for (CEventPattern* p : patterns_)
            p->Serialize(ar);
        for (auto& s : sequencers_)
            s->Serialize(ar);
        return;
    }
    // Takes the bus type from this object, as the body does not carry it.
    CSubSetup loaded(busType_);
    const std::uint32_t version = setup::ReadU32(ar);
    if (version < 1 || version > kVersion)
        throw setup::SetupFileError(setup::kUnknownVersionText);
    ar >> loaded.name_;
    loaded.samplingMode_ = static_cast<int>(setup::ReadU32(ar));
    const std::uint32_t patternCount = setup::ReadU32(ar);
    const std::uint32_t sequencerCount = setup::ReadU32(ar);
    // Version 1 has no option flags, and reading them there would consume the start of the first
    // pattern.
    loaded.optionFlags_ = version >= 2 ? setup::ReadU32(ar) : 0;
    // Every stored pattern and sequencer takes more than 4 bytes.
    ar.RequireRemaining((std::uint64_t(patternCount) + sequencerCount) * 4);
    for (std::uint32_t i = 0; i < patternCount; ++i) {
        auto p = std::make_unique<CEventPattern>();
        p->Serialize(ar);
        // Released only after a full read, so a pattern whose read throws is still freed.
        loaded.patterns_.push_back(p.release());
    }
    for (std::uint32_t i = 0; i < sequencerCount; ++i) {
        // Owned by the local object while reading, so that they see the patterns just loaded; the
        // swap hands them to this one.
        auto s = std::make_unique<CSequencer>(&loaded);
        s->Serialize(ar);
        loaded.sequencers_.push_back(std::move(s));
    }
    Swap(loaded);
}

void CSubSetup::SerializeTemplate(plat::Archive& ar)
{
    const CModelDefinition* m = GetModelDefinition();
    const bool parallel = !m || m->GetBusType() < CModelDefinition::kBusPcie;
    const int packetTypes = m ? m->GetPacketTypeCount() : 0;
    // Makes a stand-alone pattern with the default fields of a packet type; it never joins the
    // pattern list.
    auto temporary = [&](int t) {
        auto p = std::make_unique<CEventPattern>();
        static const CFieldDefinitionArray kEmpty;
        const CFieldDefinitionArray* table = EventTable(t);
        p->Create("Temp", table ? *table : kEmpty, 1, optionFlags_, t);
        return p;
    };
    if (ar.IsStoring()) {
        ar << kVersion;
        if (parallel) {
            if (patterns_.empty())
                throw std::out_of_range("The sub-setup has no event patterns.");
            patterns_[0]->SerializeTemplate(ar);
            return;
        }
        // One layout is written per packet type, in order and without a type mark. A type that has
        // no pattern therefore still writes a temporary one, or the reader would fall out of step.
        for (int t = 0; t < packetTypes; ++t) {
            auto same = std::find_if(patterns_.begin(), patterns_.end(),
                                     [&](const CEventPattern* p) { return p->GetPacketType() == t; });
            if (same != patterns_.end())
                (*same)->SerializeTemplate(ar);
            else
                temporary(t)->SerializeTemplate(ar);
        }
        return;
    }
    // Read into a copy, so that a short or damaged body changes nothing.
    CSubSetup loaded(*this);
    const std::uint32_t version = setup::ReadU32(ar);
    if (version < 1 || version > kVersion)
        throw setup::SetupFileError(setup::kUnknownVersionText);
    if (parallel) {
        if (loaded.patterns_.empty())
            throw setup::SetupFileError(setup::kUnknownVersionText);
        loaded.patterns_[0]->SerializeTemplate(ar);
        // Only pattern 0 is in the body; the others take over its layout.
        for (std::size_t i = 1; i < loaded.patterns_.size(); ++i) {
            auto list = loaded.patterns_[0]->FieldNameLayout();
            loaded.patterns_[i]->ApplyFieldLayout(list);
        }
    } else {
        // Every type's layout is read, even if no pattern uses it, to keep the place in the
        // archive. Each pattern then takes the layout of its own type.
        std::vector<std::unique_ptr<CEventPattern>> temps;
        for (int t = 0; t < packetTypes; ++t) {
            temps.push_back(temporary(t));
            temps.back()->SerializeTemplate(ar);
        }
        for (CEventPattern* p : loaded.patterns_)
            for (const auto& temp : temps)
                if (temp->GetPacketType() == p->GetPacketType()) {
                    auto list = temp->FieldNameLayout();
                    p->ApplyFieldLayout(list);
                    break;
                }
    }
    Swap(loaded);
}

std::string CSubSetup::BindFields()
{
    const CModelDefinition* m = GetModelDefinition();
    for (CEventPattern* p : patterns_) {
        std::string missing = p->BindFields(m, samplingMode_);
        // Stops at the first name that does not bind; later patterns are not tried.
        if (!missing.empty())
            return missing;
    }
    return {};
}
