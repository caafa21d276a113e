/*
 * Holds one event as a list of owned CField pointers and builds, edits, binds, encodes and stores
 * that list. Layouts are lists of new fields matched against the present ones by name, so values
 * survive a change of columns. Because the list holds raw pointers, code that takes a field out
 * must either delete it or put it into another owning list. Loading fills a separate object or
 * list first and changes this pattern only after the last read.
 */
#include "setup/CEventPattern.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "model/CField.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kFieldRequired = 0x100;
constexpr std::uint32_t kFieldNarrowByDefault = 0x8000;
// Smallest field bodies: a version 1 body and a template entry.
constexpr std::uint64_t kMinFieldBody = 49;
constexpr std::uint64_t kMinFieldTemplate = 5;
// Largest buffer an encoded event may take (words).
constexpr std::uint64_t kMaxPatternWords = 1u << 20;

std::uint32_t EventLoadU32(plat::Archive& ar)
{
    std::uint32_t v = 0;
    ar >> v;
    return v;
}

} // namespace

CEventPattern::CEventPattern(const CEventPattern& other) : name_(other.name_), editable_(other.editable_),
                                                           packetType_(other.packetType_)
{
    // With the room reserved, push_back has no need to allocate and cannot lose the field just
    // created.
    fields_.reserve(other.fields_.size());
    try {
        for (const CField* f : other.fields_)
            fields_.push_back(new CField(*f));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the fields copied so far are
        // deleted here.
        RemoveAllFields();
        throw;
    }
}

CEventPattern& CEventPattern::operator=(const CEventPattern& other)
{
    if (&other != this) {
        // All copying is done before this pattern is touched; after the swap, the destructor of
        // copy deletes the former fields.
        CEventPattern copy(other);
        Swap(copy);
    }
    return *this;
}

CEventPattern::~CEventPattern() { RemoveAllFields(); }

void CEventPattern::Swap(CEventPattern& other) noexcept
{
    // Assignment and Serialize both finish through this swap, so a new data member must be added
    // here or they would drop it.
    name_.swap(other.name_);
    std::swap(editable_, other.editable_);
    std::swap(packetType_, other.packetType_);
    fields_.swap(other.fields_);
}

void CEventPattern::Create(const std::string& name, const CFieldDefinitionArray& definitions, int editable,
                           std::uint32_t optionFlags, int packetType)
{
    name_ = name;
    editable_ = editable;
    packetType_ = packetType;
    // Create appends, so the room is counted on top of the fields already present. It also keeps
    // push_back from failing after release() has given up ownership.
    fields_.reserve(fields_.size() + definitions.size());
    for (CFieldDefinition* d : definitions) {
        auto f = std::make_unique<CField>();
        f->SetDefinition(d, 1);
        // The comparison holds only with kFlagAddress set and kFlagUpperHalf32 clear.
        if (d && (d->GetFlags() & (kFlagAddress | kFlagUpperHalf32)) == kFlagAddress) {
            const bool narrow = !(optionFlags & 2) || d->GetName() == "Address" ||
                                (d->GetFlags() & kFieldNarrowByDefault);
            if (narrow)
                f->SetWidthFlag(0);
        }
        fields_.push_back(f.release());
    }
}

CField* CEventPattern::GetField(int n) const
{
    // A negative n becomes a very large unsigned value and fails the same test, so -1 gives null.
    return static_cast<unsigned>(n) < fields_.size() ? fields_[static_cast<unsigned>(n)] : nullptr;
}

bool CEventPattern::GetFieldDefinitions(CFieldDefinitionArray& definitions) const
{
    // Adds to the caller's array without clearing it, one entry per field in display order.
    for (const CField* f : fields_)
        definitions.push_back(f->GetDefinition());
    return true;
}

std::string CEventPattern::GetFieldHeaderText(int n) const
{
    const CField* f = GetField(n);
    return f ? f->GetHeaderText(0) : std::string();
}

std::string CEventPattern::GetFieldTooltipText(int n, const CAddrMnemonicArray* mnemonics) const
{
    const CField* f = GetField(n);
    return f ? f->GetTooltipText(fields_, mnemonics) : std::string();
}

bool CEventPattern::InsertField(int position, std::unique_ptr<CField>&& field)
{
    if (!field || position < 0 || static_cast<std::size_t>(position) > fields_.size())
        return false;
    // The caller's pointer keeps ownership until the insert has succeeded, so a throw neither
    // leaks the field nor leaves it owned twice. A position equal to the count appends.
    fields_.insert(fields_.begin() + position, field.get());
    field.release();
    return true;
}

bool CEventPattern::RemoveField(int n)
{
    CField* f = GetField(n);
    // A field without a definition cannot be a required one and may be removed.
    if (!f || (f->GetDefinition() && (f->GetDefinition()->GetFlags() & kFieldRequired)))
        return false;
    fields_.erase(fields_.begin() + n);
    delete f;
    return true;
}

bool CEventPattern::MoveField(int from, int to)
{
    if (!GetField(from) || !GetField(to))
        return false;
    CField* f = fields_[static_cast<std::size_t>(from)];
    // The target is the index after the erase: moving 0 to 2 in A, B, C first leaves B, C and then
    // gives B, C, A. The insert needs no new memory, because the erase has just freed a place.
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + to, f);
    return true;
}

void CEventPattern::RemoveAllFields()
{
    for (CField* f : fields_)
        delete f;
    fields_.clear();
}

void CEventPattern::ApplyTableLayout(const CFieldDefinitionArray* table)
{
    std::vector<std::unique_ptr<CField>> list;
    if (table)
        for (CFieldDefinition* d : *table) {
            auto field = std::make_unique<CField>();
            field->SetDefinition(d, 1);
            list.push_back(std::move(field));
        }
    // A null table arrives here as an empty list, which deletes every field of the pattern.
    ApplyFieldLayout(list);
}

void CEventPattern::ApplyFieldLayout(std::vector<std::unique_ptr<CField>>& list)
{
    CFieldArray result;
    result.reserve(list.size());
    for (std::unique_ptr<CField>& entry : list) {
        if (!entry)
            continue;
        const std::string name = entry->GetName();
        auto present = std::find_if(fields_.begin(), fields_.end(),
                                    [&](const CField* f) { return f->GetName() == name; });
        if (present != fields_.end()) {
            // A match is taken out of fields_, so a repeated name cannot claim the same field
            // twice, and what is left at the end is what the layout dropped. Fields A, B, C with
            // the layout C, D, A give the old C, the new D and the old A, and B is deleted.
            result.push_back(*present);
            fields_.erase(present);
            entry.reset();
        } else {
            result.push_back(entry.release());
        }
    }
    list.clear();
    RemoveAllFields();
    fields_.swap(result);
}

bool CEventPattern::PropagateField(int n)
{
    CField* source = GetField(n);
    if (!source)
        return false;
    bool changed = false;
    if (CFieldDefinition* d = source->GetDefinition())
        changed = d->UpdateRelatedField(*source, fields_) != 0;
    // The null test keeps two fields that both lack a definition from counting as the same kind.
    for (CField* f : fields_)
        if (f != source && f->GetDefinition() && f->GetDefinition() == source->GetDefinition()) {
            *f = *source;
            changed = true;
        }
    return changed;
}

std::vector<std::unique_ptr<CField>> CEventPattern::FieldNameLayout() const
{
    std::vector<std::unique_ptr<CField>> list;
    for (const CField* f : fields_) {
        auto field = std::make_unique<CField>();
        field->SetName(f->GetName());
        list.push_back(std::move(field));
    }
    return list;
}

std::string CEventPattern::BindFields(const CModelDefinition* model, int samplingMode)
{
    for (CField* f : fields_) {
        // A working copy for the lookup: the "AD[31:0]" replacement does not alter the field's
        // name here, and a failure reports the field's own name.
        std::string name = f->GetName();
        if (name == "AD[31:0]")
            name = "AD[63:0]";
        CFieldDefinition* d = model ? model->FindFieldDefinition(0, samplingMode, name, packetType_) : nullptr;
        if (!d && model)
            d = model->FindFieldDefinition(0, samplingMode, "EXT0", packetType_);
        // The first failure ends the loop and leaves the earlier fields bound. Without a model
        // that is the first field; a pattern with no fields succeeds even then.
        if (!d)
            return f->GetName();
        f->BindDefinition(d);
    }
    return {};
}

bool CEventPattern::IsDontCare() const
{
    // A pattern with no fields counts as don't care, since all_of is true for an empty range.
    return std::all_of(fields_.begin(), fields_.end(), [](const CField* f) { return f->HasNoMask(); });
}

void CEventPattern::EncodePattern(std::size_t& size, std::vector<std::uint32_t>& buffer, std::uint32_t& flags,
                                  int wordsPerPlane, int planes) const
{
    // The product is formed in 64 bits, so it cannot overflow an int before the cap is applied. 4
    // words by 3 planes give 12 words and a size of 48; a zero or negative count gives an empty
    // buffer and leaves flags as they were.
    const std::uint64_t words = wordsPerPlane > 0 && planes > 0
                                    ? std::min<std::uint64_t>(std::uint64_t(wordsPerPlane) * std::uint64_t(planes),
                                                              kMaxPatternWords)
                                    : 0;
    buffer.assign(static_cast<std::size_t>(words), 0);
    size = buffer.size() * 4;
    if (words == 0)
        return;
    // The flags are not cleared first, so the caller must give them a starting value.
    for (const CField* f : fields_)
        f->EncodePattern(buffer, flags, fields_, wordsPerPlane, planes);
}

void CEventPattern::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar.WriteString(name_);
        ar << static_cast<std::uint32_t>(editable_) << static_cast<std::uint32_t>(packetType_)
           << static_cast<std::uint32_t>(fields_.size());
        for (CField* f : fields_)
            f->Serialize(ar);
        return;
    }
    const std::uint32_t version = EventLoadU32(ar);
    if (version < 1 || version > kVersion)
        throw plat::ArchiveError(plat::Format("Unknown version %u of an event pattern.", version));
    // Fields read so far belong to this local pattern, whose destructor deletes them if a later
    // read throws.
    CEventPattern loaded;
    loaded.name_ = ar.ReadString();
    loaded.editable_ = static_cast<int>(EventLoadU32(ar));
    // A version 1 body has no packet type; reading one would shift everything after it.
    loaded.packetType_ = version >= 2 ? static_cast<int>(EventLoadU32(ar)) : 0;
    const std::uint32_t count = EventLoadU32(ar);
    // Checked before the reserve, so a damaged count cannot ask for memory far beyond what the
    // archive could fill. 10 fields need at least 490 bytes, and the 64-bit product cannot wrap.
    ar.RequireRemaining(std::uint64_t(count) * kMinFieldBody);
    loaded.fields_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto f = std::make_unique<CField>();
        f->Serialize(ar);
        loaded.fields_.push_back(f.release());
    }
    Swap(loaded);
}

void CEventPattern::SerializeTemplate(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << static_cast<std::uint32_t>(packetType_) << static_cast<std::uint32_t>(fields_.size());
        for (CField* f : fields_)
            f->SerializeTemplate(ar);
        return;
    }
    const std::uint32_t version = EventLoadU32(ar);
    if (version < 1 || version > kVersion)
        throw plat::ArchiveError(plat::Format("Unknown version %u of an event pattern template.", version));
    const int packetType = version >= 2 ? static_cast<int>(EventLoadU32(ar)) : 0;
    const std::uint32_t count = EventLoadU32(ar);
    ar.RequireRemaining(std::uint64_t(count) * kMinFieldTemplate);
    std::vector<std::unique_ptr<CField>> list;
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto f = std::make_unique<CField>();
        f->SerializeTemplate(ar);
        list.push_back(std::move(f));
    }
    // Every entry has been read by now. A template holds neither name nor editable flag, so both
    // stay as they are, and fields whose names recur keep their values.
    packetType_ = packetType;
    ApplyFieldLayout(list);
}
