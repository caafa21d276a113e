/*
 * Builds, edits and stores the events, counter pages and chart definitions of one sampling mode,
 * and owns all three through raw pointers. Init fills them from the bus model, the editing methods
 * change them, Serialize stores everything and SerializeTemplate only the field layout. Pages
 * point back to their sub-setup and charts to its page list, so Link must run when lists change
 * hands. When events change, page 0 is brought in step by SyncWithEvents, while later pages are
 * told of a rename by name. Loading and assignment fill a second object and swap it in last, so a
 * failure before that changes nothing.
 */
#include "statistics/model/CSubStatisticsSetup.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/analyzer/SetupFile.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/StatisticsFileTexts.h"

#include <algorithm>
#include <memory>

namespace {

// The list is cleared as well, so no deleted pointer stays in it and a second call finds nothing
// to free.
template <class T> void DeleteAll(std::vector<T*>& list)
{
    for (T* p : list)
        delete p;
    list.clear();
}

template <class T> T* At(const std::vector<T*>& list, int index)
{
    // The sign is tested before the cast, since -1 as size_t would be a huge number.
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

// Compares names exactly, case included. The index in except is left out of the search, which lets
// RenameEvent accept an event's own name; -1 leaves out none.
bool HasName(const std::vector<CEventPattern*>& events, const std::string& name, int except = -1)
{
    for (std::size_t i = 0; i < events.size(); ++i)
        if (static_cast<int>(i) != except && events[i]->GetName() == name)
            return true;
    return false;
}

// Smallest stored records: an event (version, name, enable, flags, field
// count), a counter page and a chart definition.
constexpr std::uint64_t kMinEventRecord = 17;
// These are lower bounds for checking the counts in Serialize. A value above the true smallest
// record would make good files fail to load.
constexpr std::uint64_t kMinPageRecord = 21;
constexpr std::uint64_t kMinChartRecord = 30;

} // namespace

CSubStatisticsSetup::CSubStatisticsSetup(int busType) : busType_(busType) {}

// The lists start empty, so the swap inside the assignment leaves nothing old to free.
CSubStatisticsSetup::CSubStatisticsSetup(const CSubStatisticsSetup& other) : busType_(other.busType_)
{
    *this = other;
}

CSubStatisticsSetup& CSubStatisticsSetup::operator=(const CSubStatisticsSetup& other)
{
    if (this == &other)
        return *this;
    // The copy is filled as a separate object, with its own events, pages and charts. If an
    // allocation throws, this object is untouched. After the swap the local holds the old lists,
    // and its destructor frees them.
    CSubStatisticsSetup copy(other.busType_);
    copy.name_ = other.name_;
    copy.samplingMode_ = other.samplingMode_;
    copy.timingIndex_ = other.timingIndex_;
    copy.capability_ = other.capability_;
    copy.builtInCharts_ = other.builtInCharts_;
    copy.controlFlags_ = other.controlFlags_;
    copy.filterValue_ = other.filterValue_;
    copy.rangeStart_ = other.rangeStart_;
    copy.rangeEnd_ = other.rangeEnd_;
    for (const CEventPattern* e : other.events_)
        copy.events_.push_back(new CEventPattern(*e));
    for (const CStatisticsEventCounter* p : other.pages_)
        copy.pages_.push_back(new CStatisticsEventCounter(*p));
    for (const CStatisticsChartDefinition* c : other.charts_)
        copy.charts_.push_back(new CStatisticsChartDefinition(*c));
    Swap(copy);
    return *this;
}

CSubStatisticsSetup::~CSubStatisticsSetup() { RemoveAll(); }

// Needed whenever pages or charts have been created in bulk or exchanged: a page must name this
// object as owner and a chart must point to this object's pages_, not to that of the object it
// came from.
void CSubStatisticsSetup::Link()
{
    for (CStatisticsEventCounter* p : pages_)
        p->SetOwner(this);
    for (CStatisticsChartDefinition* c : charts_)
        c->SetCounterPages(&pages_);
}

void CSubStatisticsSetup::Swap(CSubStatisticsSetup& other) noexcept
{
    std::swap(charts_, other.charts_);
    std::swap(pages_, other.pages_);
    std::swap(events_, other.events_);
    std::swap(name_, other.name_);
    std::swap(samplingMode_, other.samplingMode_);
    std::swap(timingIndex_, other.timingIndex_);
    std::swap(builtInCharts_, other.builtInCharts_);
    std::swap(controlFlags_, other.controlFlags_);
    std::swap(filterValue_, other.filterValue_);
    std::swap(rangeStart_, other.rangeStart_);
    std::swap(rangeEnd_, other.rangeEnd_);
    std::swap(capability_, other.capability_);
    std::swap(busType_, other.busType_);
    // The vectors trade their contents, but the members themselves stay at their addresses. The
    // pages and charts that arrived therefore still point to the other object until both sides are
    // linked again.
    Link();
    other.Link();
}

void CSubStatisticsSetup::RemoveAll()
{
    // Pages refer to events and charts to pages: free them first.
    DeleteAll(charts_);
    DeleteAll(pages_);
    DeleteAll(events_);
}

// Looked up from busType_ on each call, so a changed bus type takes effect at once. The result can
// be null, and the callers here test for it.
CModelDefinition* CSubStatisticsSetup::GetModelDefinition() const { return model::GetModelDefinition(busType_); }

const std::vector<CFieldDefinition*>* CSubStatisticsSetup::EventTable(int packetType) const
{
    const CModelDefinition* m = GetModelDefinition();
    return m ? m->GetDefaultTraceFields(0, samplingMode_, packetType) : nullptr;
}

void CSubStatisticsSetup::Init(int busType, int samplingMode, std::uint32_t capability)
{
    RemoveAll();
    // Bus and mode must be set before anything is built, because GetModelDefinition and EventTable
    // read them.
    busType_ = busType;
    samplingMode_ = samplingMode;
    capability_ = capability;
    const CModelDefinition* m = GetModelDefinition();
    if (!m)
        return;
    name_ = m->GetSamplingModeName(samplingMode);
    static const CFieldDefinitionArray kEmpty;
    auto make = [&](int number, int packetType) {
        // The table may be null, in which case the event is created from an empty field list.
        const CFieldDefinitionArray* defs = EventTable(packetType);
        auto* e = new CEventPattern;
        e->Create(plat::Format("Stat%s%d", m->GetBusIdentifier().c_str(), number), defs ? *defs : kEmpty, 1,
                  capability, packetType);
        events_.push_back(e);
    };
    // Buses below kBusPcie get the model's maximum number of events, all with packet type 0.
    if (m->GetBusType() < CModelDefinition::kBusPcie) {
        for (int i = 0; i < m->GetMaxEvents(); ++i)
            make(i, 0);
    } else {
        // Packet type 0 gets no event here, and the numbering runs on across types. If type 1 asks
        // for 2 events and type 2 for 3, events 0 and 1 have type 1 and events 2 to 4 have type 2.
        int number = 0;
        for (int t = 1; t < m->GetPacketTypeCount(); ++t)
            for (int i = 0; i < m->GetPacketTypeParameter(t); ++i)
                make(number++, t);
    }
    // This page must come first: the event methods sync pages_[0] with the events and treat the
    // pages from 1 on as the user's own.
    pages_.push_back(new CStatisticsEventCounter(this, samplingMode, "One To One", CStatisticsEventCounter::kOneToOne));
    pages_.push_back(new CStatisticsEventCounter(this, samplingMode, "Counter", 0));
    // The top capability bit lets in the model charts that have option bit 0x10, which are
    // otherwise left out. It also adds the "Customize" chart, even where the model does not
    // support charts.
    const bool wide = (capability & 0x80000000u) != 0;
    if (const CStatisticsChartDefinitionArray* charts = m->GetStatisticsChartDefinitions()) {
        builtInCharts_ = static_cast<std::uint32_t>(charts->size());
        for (const CStatisticsChartDefinition* c : *charts)
            if (wide || !(c->GetOptionWord() & 0x10))
                charts_.push_back(new CStatisticsChartDefinition(*c));
    }
    if (wide || m->SupportsCharts()) {
        auto* custom = new CStatisticsChartDefinition;
        custom->SetName("Customize");
        custom->SetUnit("%");
        custom->SetShowFlag(0);
        custom->SetOptionWord(2);
        custom->SetMaxValue(100.0);
        custom->SetVisibleSamples(5);
        charts_.push_back(custom);
    }
    // Comes last, when both lists are complete, so that the new charts get the page list as well.
    Link();
}

CEventPattern* CSubStatisticsSetup::GetEvent(int index) const { return At(events_, index); }
CStatisticsEventCounter* CSubStatisticsSetup::GetEventCounter(int index) const { return At(pages_, index); }
CStatisticsChartDefinition* CSubStatisticsSetup::GetChartDefinition(int index) const { return At(charts_, index); }

bool CSubStatisticsSetup::InsertEvent(int position, const std::string& name, int packetType)
{
    const CModelDefinition* m = GetModelDefinition();
    // Without a model the bus is treated as parallel.
    const bool parallel = !m || m->GetBusType() < CModelDefinition::kBusPcie;
    // A position equal to the event count appends. A parallel bus needs at least one event
    // already, since the new one copies its fields from event 0.
    if (position < 0 || static_cast<std::size_t>(position) > events_.size() || HasName(events_, name)
        || (parallel && events_.empty()))
        return false;
    CFieldDefinitionArray defs;
    if (parallel) {
        events_[0]->GetFieldDefinitions(defs);
    } else {
        // On the other buses the fields depend on the packet type. The first event of the same
        // type is the pattern, so its current columns are kept; only when there is none does the
        // model's default table serve, and without a table the event has no fields.
        auto same = std::find_if(events_.begin(), events_.end(),
                                 [&](const CEventPattern* e) { return e->GetPacketType() == packetType; });
        if (same != events_.end())
            (*same)->GetFieldDefinitions(defs);
        else if (const CFieldDefinitionArray* table = EventTable(packetType))
            defs = *table;
    }
    auto* e = new CEventPattern;
    e->Create(name, defs, 1, capability_, packetType);
    events_.insert(events_.begin() + position, e);
    if (!pages_.empty())
        pages_[0]->SyncWithEvents(position);
    return true;
}

bool CSubStatisticsSetup::RemoveEvent(int index, bool keepPages)
{
    CEventPattern* e = GetEvent(index);
    if (!e)
        return false;
    // With keepPages set, an event used by any page after the first cannot be removed. Page 0 is
    // not asked, because it is synced with the events below.
    if (keepPages)
        for (std::size_t p = 1; p < pages_.size(); ++p)
            if (pages_[p]->UsesEvent(e))
                return false;
    // No page may keep pointing at the event.
    for (CStatisticsEventCounter* p : pages_)
        p->ForgetUsedEvents();
    delete e;
    events_.erase(events_.begin() + index);
    // The index now stands for the event that followed the removed one, or for the end of the
    // list.
    if (keepPages && !pages_.empty())
        pages_[0]->SyncWithEvents(index);
    // The truth tables are rebuilt only after the event list and page 0 are final, since the pages
    // were made to forget their events above.
    for (CStatisticsEventCounter* p : pages_)
        p->BuildTruthTable(true);
    return true;
}

bool CSubStatisticsSetup::RenameEvent(int index, const std::string& newName)
{
    CEventPattern* e = GetEvent(index);
    // An event may be given its own name again, but not that of another event.
    if (!e || HasName(events_, newName, index))
        return false;
    // A copy, because the later pages need the old name along with the new one to carry the change
    // through.
    const std::string oldName = e->GetName();
    for (std::size_t p = 1; p < pages_.size(); ++p)
        pages_[p]->RenameEvent(oldName, newName);
    e->SetName(newName);
    if (!pages_.empty())
        pages_[0]->SyncWithEvents(index);
    for (CStatisticsEventCounter* p : pages_)
        p->BuildTruthTable(true);
    return true;
}

bool CSubStatisticsSetup::InsertFieldColumn(int position, CFieldDefinition* definition)
{
    // Each event gets its own field object, since InsertField takes it over. The loop stops at the
    // first event that refuses. With no events the result is true, unlike in RemoveFieldColumn and
    // MoveFieldColumn.
    for (CEventPattern* e : events_) {
        auto field = std::make_unique<CField>();
        field->SetDefinition(definition, 1);
        if (!e->InsertField(position, std::move(field)))
            return false;
    }
    return true;
}

bool CSubStatisticsSetup::RemoveFieldColumn(int position)
{
    // Starts as false, so a sub-setup without events reports that nothing was removed.
    bool result = false;
    for (CEventPattern* e : events_)
        if (!(result = e->RemoveField(position)))
            break;
    return result;
}

bool CSubStatisticsSetup::MoveFieldColumn(int from, int to)
{
    bool result = false;
    for (CEventPattern* e : events_)
        if (!(result = e->MoveField(from, to)))
            break;
    return result;
}

void CSubStatisticsSetup::ApplyFieldLayout()
{
    // The table is fetched per event, because events of one sub-setup can differ in packet type.
    for (CEventPattern* e : events_)
        e->ApplyTableLayout(EventTable(e->GetPacketType()));
}

bool CSubStatisticsSetup::InsertEventCounterCopy(int position, const std::string& name, int source)
{
    const CStatisticsEventCounter* from = GetEventCounter(source);
    if (position < 0 || static_cast<std::size_t>(position) > pages_.size() || !from)
        return false;
    // Page names are kept unique; a copy under its source's name is refused too.
    for (const CStatisticsEventCounter* p : pages_)
        if (p->GetName() == name)
            return false;
    auto copy = std::make_unique<CStatisticsEventCounter>(*from);
    copy->SetName(name);
    copy->SetOwner(this);
    pages_.insert(pages_.begin() + position, copy.release());
    return true;
}

bool CSubStatisticsSetup::RemoveEventCounter(int index)
{
    CStatisticsEventCounter* p = GetEventCounter(index);
    if (!p)
        return false;
    delete p;
    pages_.erase(pages_.begin() + index);
    return true;
}

bool CSubStatisticsSetup::RenameEventCounter(int index, const std::string& newName)
{
    CStatisticsEventCounter* page = GetEventCounter(index);
    if (!page)
        return false;
    // A page renamed to its own name is refused as well.
    for (const CStatisticsEventCounter* p : pages_)
        if (p->GetName() == newName)
            return false;
    page->SetName(newName);
    return true;
}

// From here on the sub-setup deletes the chart. A null is refused and changes nothing.
bool CSubStatisticsSetup::AddChartDefinition(CStatisticsChartDefinition* chart)
{
    if (!chart)
        return false;
    chart->SetCounterPages(&pages_);
    charts_.push_back(chart);
    return true;
}

bool CSubStatisticsSetup::InsertChartDefinition(int position, CStatisticsChartDefinition* chart)
{
    if (!chart || position < 0 || static_cast<std::size_t>(position) > charts_.size())
        return false;
    // Nothing may be put among the built-in charts, but appending is always allowed. With 5
    // charts, 4 of them built in, positions 0 to 3 are refused and 4 and 5 accepted.
    if (static_cast<std::size_t>(position) != charts_.size() && static_cast<std::uint32_t>(position) < builtInCharts_)
        return false;
    chart->SetCounterPages(&pages_);
    charts_.insert(charts_.begin() + position, chart);
    return true;
}

bool CSubStatisticsSetup::RemoveChartDefinition(int index)
{
    CStatisticsChartDefinition* c = GetChartDefinition(index);
    // The cast is harmless, as GetChartDefinition has already given null for a negative index.
    if (!c || static_cast<std::uint32_t>(index) < builtInCharts_)
        return false;
    delete c;
    charts_.erase(charts_.begin() + index);
    return true;
}

bool CSubStatisticsSetup::RenameChartDefinition(int index, const std::string& newName)
{
    CStatisticsChartDefinition* c = GetChartDefinition(index);
    if (!c || static_cast<std::uint32_t>(index) < builtInCharts_)
        return false;
    c->SetName(newName);
    return true;
}

bool CSubStatisticsSetup::BuildCounterChart(int page)
{
    const CStatisticsEventCounter* p = GetEventCounter(page);
    if (!p || charts_.empty())
        return false;
    // The first chart is reused: its old elements are dropped and it gets one for each enabled
    // counter of the page.
    CStatisticsChartDefinition* chart = charts_[0];
    chart->RemoveAllElements();
    for (int k = 0; k < p->GetCounterCount(); ++k) {
        const CStatisticsEventExpression* c = p->GetCounter(k);
        if (!c->IsEnabled())
            continue;
        auto* element = new CStatisticsChartElementDefinition;
        element->SetName(c->GetName());
        // The slot follows the counter's place on the page, disabled counters included. If only
        // counters 0 and 2 are enabled, the slots are 4 and 6.
        element->SetCounterSlot(static_cast<std::uint32_t>(k) + 4);
        element->SetFlags(32);
        chart->SetElementAt(chart->GetElementCount(), element);
    }
    return true;
}

void CSubStatisticsSetup::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        // The load below must read in this same order. The 64-bit range ends go out as two 32-bit
        // words, low word first, so 0x100000002 is written as 2 and then 1. The bus type is not in
        // the record.
        ar << kVersion << name_ << static_cast<std::uint32_t>(samplingMode_) << timingIndex_ << builtInCharts_
           << controlFlags_ << filterValue_ << static_cast<std::uint32_t>(rangeStart_)
           << static_cast<std::uint32_t>(rangeStart_ >> 32) << static_cast<std::uint32_t>(rangeEnd_)
           << static_cast<std::uint32_t>(rangeEnd_ >> 32) << static_cast<std::uint32_t>(events_.size())
           << static_cast<std::uint32_t>(pages_.size()) << static_cast<std::uint32_t>(charts_.size()) << capability_;
        for (CEventPattern* e : events_)
            e->Serialize(ar);
        for (CStatisticsEventCounter* p : pages_)
            p->Serialize(ar);
        for (CStatisticsChartDefinition* c : charts_)
            c->Serialize(ar);
        return;
    }
    // Takes the bus from this object, which must therefore be set before loading. An exception
    // further down destroys only this local and the records read so far.
    CSubStatisticsSetup loaded(busType_);
    const std::uint32_t version = setup::ReadU32(ar);
    if (version < 1 || version > kVersion)
        throw setup::SetupFileError(stats::kUnknownVersionText);
    ar >> loaded.name_;
    const std::uint32_t mode = setup::ReadU32(ar);
    // Older records are shorter: the timing index exists from version 3 and the capability word
    // from version 2. Where missing, both are taken as 0.
    loaded.timingIndex_ = version >= 3 ? setup::ReadU32(ar) : 0;
    loaded.builtInCharts_ = setup::ReadU32(ar);
    loaded.controlFlags_ = setup::ReadU32(ar);
    loaded.filterValue_ = setup::ReadU32(ar);
    auto read64 = [&] {
        // The low word is read in a statement of its own, because the two operands of | have no
        // fixed order of evaluation.
        const std::uint64_t low = setup::ReadU32(ar);
        return low | (std::uint64_t(setup::ReadU32(ar)) << 32);
    };
    loaded.rangeStart_ = read64();
    loaded.rangeEnd_ = read64();
    const std::uint32_t eventCount = setup::ReadU32(ar);
    const std::uint32_t pageCount = setup::ReadU32(ar);
    const std::uint32_t chartCount = setup::ReadU32(ar);
    loaded.capability_ = version >= 2 ? setup::ReadU32(ar) : 0;
    const CModelDefinition* m = GetModelDefinition();
    // The mode is checked while still unsigned, so a value too large for int is refused before the
    // cast.
    if (!m || mode >= static_cast<std::uint32_t>(m->GetSamplingModeCount()))
        throw setup::SetupFileError(plat::Format("The sampling mode %u of the sub-setup \"%s\" is not one of the bus.",
                                                 mode, loaded.name_.c_str()));
    loaded.samplingMode_ = static_cast<int>(mode);
    if (loaded.timingIndex_ >= kTimingFrequencies)
        throw setup::SetupFileError(plat::Format("The timing frequency index %u of the sub-setup \"%s\" is outside 0 to %u.",
                                                 loaded.timingIndex_, loaded.name_.c_str(), kTimingFrequencies - 1));
    // Refuses counts that the remaining bytes cannot hold before any record is read. For 3 events,
    // 2 pages and 1 chart it asks for 51 + 42 + 30 = 123 bytes. The constants are 64-bit, so the
    // products do not overflow.
    ar.RequireRemaining(eventCount * kMinEventRecord + pageCount * kMinPageRecord + chartCount * kMinChartRecord);
    for (std::uint32_t i = 0; i < eventCount; ++i) {
        auto e = std::make_unique<CEventPattern>();
        e->Serialize(ar);
        loaded.events_.push_back(e.release());
    }
    for (std::uint32_t i = 0; i < pageCount; ++i) {
        auto p = std::make_unique<CStatisticsEventCounter>();
        // The owner is set before the page is read, and by then the owner already holds its
        // events.
        p->SetOwner(&loaded);
        p->Serialize(ar);
        loaded.pages_.push_back(p.release());
    }
    for (std::uint32_t i = 0; i < chartCount; ++i) {
        auto c = std::make_unique<CStatisticsChartDefinition>();
        c->SetCounterPages(&loaded.pages_);
        const std::uint64_t start = ar.Stream().Position();
        c->Serialize(ar);
        stats::RequireRecordRead(ar, start);
        loaded.charts_.push_back(c.release());
    }
    // Links the pages and charts to this object; until now they pointed to the local, which is
    // about to be destroyed with the old contents.
    Swap(loaded);
}

void CSubStatisticsSetup::SerializeTemplate(plat::Archive& ar)
{
    // Counts versions of the template layout only, apart from the kVersion that Serialize writes.
    constexpr std::uint32_t kTemplateVersion = 2;
    const CModelDefinition* m = GetModelDefinition();
    const bool parallel = !m || m->GetBusType() < CModelDefinition::kBusPcie;
    const int packetTypes = m ? m->GetPacketTypeCount() : 0;
    // Stands in for a packet type without an event, so that a record can still be written or read
    // for it.
    auto temporary = [&](int t) {
        static const CFieldDefinitionArray kEmpty;
        const CFieldDefinitionArray* table = EventTable(t);
        auto e = std::make_unique<CEventPattern>();
        e->Create("Temp", table ? *table : kEmpty, 1, capability_, t);
        return e;
    };
    if (ar.IsStoring()) {
        if (parallel && events_.empty())
            throw plat::ArchiveError("A sub-setup without events cannot be written as a template.");
        ar << kTemplateVersion;
        if (parallel) {
            // One record is enough for a parallel bus, since loading gives the layout of event 0
            // to all the events.
            events_[0]->SerializeTemplate(ar);
            return;
        }
        // One record per packet type, in order and starting at 0, whether or not an event has that
        // type. No count or type is stored, so the reader relies on the bus model having the same
        // number of types.
        for (int t = 0; t < packetTypes; ++t) {
            auto same = std::find_if(events_.begin(), events_.end(),
                                     [&](const CEventPattern* e) { return e->GetPacketType() == t; });
            if (same != events_.end())
                (*same)->SerializeTemplate(ar);
            else
                temporary(t)->SerializeTemplate(ar);
        }
        return;
    }
    // Read into a copy: a short or damaged record changes nothing.
    CSubStatisticsSetup loaded(*this);
    const std::uint32_t version = setup::ReadU32(ar);
    if (version < 1 || version > kTemplateVersion)
        throw setup::SetupFileError(setup::kUnknownTemplateVersionText);
    if (parallel) {
        if (loaded.events_.empty())
            throw setup::SetupFileError("A sub-setup without events cannot take a template.");
        loaded.events_[0]->SerializeTemplate(ar);
        // The other events follow the layout that event 0 has just read. The list is fetched anew
        // for each one, so nothing ApplyFieldLayout does to it reaches the next event.
        for (std::size_t i = 1; i < loaded.events_.size(); ++i) {
            auto list = loaded.events_[0]->FieldNameLayout();
            loaded.events_[i]->ApplyFieldLayout(list);
        }
    } else {
        // All records are read before any is applied, which also takes in the types that no event
        // here uses.
        std::vector<std::unique_ptr<CEventPattern>> temps;
        for (int t = 0; t < packetTypes; ++t) {
            temps.push_back(temporary(t));
            temps.back()->SerializeTemplate(ar);
        }
        for (CEventPattern* e : loaded.events_) {
            const auto t = static_cast<std::size_t>(e->GetPacketType());
            // An event whose packet type has no record keeps its layout. A negative type becomes a
            // huge number in the cast and is skipped in the same way.
            if (t < temps.size()) {
                auto list = temps[t]->FieldNameLayout();
                e->ApplyFieldLayout(list);
            }
        }
    }
    Swap(loaded);
}

// Stops at the first event that reports something missing and returns its text. An empty string
// means that all events were bound, or that there are none.
std::string CSubStatisticsSetup::BindFields()
{
    const CModelDefinition* m = GetModelDefinition();
    for (CEventPattern* e : events_) {
        std::string missing = e->BindFields(m, samplingMode_);
        if (!missing.empty())
            return missing;
    }
    return {};
}
