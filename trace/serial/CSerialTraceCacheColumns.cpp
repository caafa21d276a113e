// The serial trace cache's packet columns: the defaults, their edits, the
// binding to the model and the template body.
#include "trace/serial/CSerialTraceCache.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CTraceField.h"
#include "trace/CTraceFile.h"
#include "trace/CTracePageCache.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceMessages.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>

// Keeps one column set per view type and packet type in the reader's tail: filled from the model's
// default trace fields, edited under viewLock_, and saved or loaded as a template. Columns read
// from an archive are tied to the model afterwards, by name, in BindPacketColumns. That lock is
// recursive, so ResetPacketFields can hold it over a whole reset while ClearPacketFields takes it
// again.
void CSerialTraceCache::BuildDefaultColumns(int samplingMode)
{
    ResetPacketFields(1, 4, samplingMode);
}

// The set stays owned by the tail, and no lock is taken here: a caller that edits it holds
// viewLock_ first, as InsertPacketField does. Types out of range give null.
CTraceColumnSet* CSerialTraceCache::GetPacketFields(std::uint32_t viewType, std::uint32_t packetType)
{
    if (viewType >= serialfile::kViewTypeCount || packetType >= serialfile::kPacketTypeCount)
        return nullptr;
    return &reader_.GetTail().Columns(viewType, packetType);
}

bool CSerialTraceCache::InsertPacketField(std::uint32_t position, CTraceField* field, std::uint32_t viewType,
                                          std::uint32_t packetType)
{
    // Ownership is taken before any check, so a refused field is deleted here too: the caller must
    // not use or delete it after a false return.
    std::unique_ptr<CTraceField> owned(field);
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CTraceColumnSet* columns = GetPacketFields(viewType, packetType);
    if (!owned || !columns)
        return false;
    return columns->Insert(position, std::move(owned));
}

void CSerialTraceCache::ClearPacketFields(std::uint32_t viewType)
{
    if (viewType >= serialfile::kViewTypeCount)
        return;
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t)
        reader_.GetTail().Columns(viewType, t).Clear();
}

// Both view types are inclusive, and the last is cut to the known ones. BuildDefaultColumns passes
// 1 to 4, so view type 0 keeps its columns.
void CSerialTraceCache::ResetPacketFields(std::uint32_t firstViewType, std::uint32_t lastViewType, int samplingMode)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CModelDefinition* model = model_.load();
    for (std::uint32_t v = firstViewType; v <= lastViewType && v < serialfile::kViewTypeCount; ++v) {
        ClearPacketFields(v);
        for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t) {
            const CFieldDefinitionArray* defaults =
                model ? model->GetDefaultTraceFields(static_cast<int>(v), samplingMode, static_cast<int>(t)) : nullptr;
            // The set was already cleared, so a packet type without defaults, or a cache without a
            // model, ends with no columns.
            if (!defaults)
                continue;
            for (CFieldDefinition* d : *defaults) {
                auto column = std::make_unique<CTraceField>();
                column->Init(d, 0);
                reader_.GetTail().Columns(v, t).Append(std::move(column));
            }
        }
    }
}

// Returns 0 when done, -1 without a model or with an unknown version, and -2 when the template's
// second word differs from this trace's runWord1. Storing needs no model.
int CSerialTraceCache::SerializeTemplate(plat::Archive& ar)
{
    std::lock_guard<std::recursive_mutex> view(viewLock_);
    CSerialTraceTail& tail = reader_.GetTail();
    constexpr std::uint32_t kFirstView = 1, kLastView = 3;
    if (ar.IsStoring()) {
        ar << std::uint32_t(3) << tail.runWord1;
        for (std::uint32_t v = kFirstView; v <= kLastView; ++v)
            for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t)
                tail.Columns(v, t).Serialize(ar);
        return 0;
    }
    CModelDefinition* model = model_.load();
    if (!model)
        return -1;
    std::uint32_t version = 0, subSetup = 0;
    ar >> version;
    if (version < 1 || version > 3)
        return -1;
    ar >> subSetup;
    if (subSetup != tail.runWord1)
        return -2;
    // All sets are read aside first, so the live columns stay whole until the archive has been
    // read to its end.
    std::vector<CTraceColumnSet> loaded(std::size_t(kLastView - kFirstView + 1) * serialfile::kPacketTypeCount);
    for (auto& set : loaded)
        set.Serialize(ar);
    const int mode = static_cast<int>(reader_.GetHeader().GetSamplingMode());
    std::size_t i = 0;
    for (std::uint32_t v = kFirstView; v <= kLastView; ++v) {
        // The index runs on across both loops to match the stored order: view 2, packet type 0
        // takes loaded[kPacketTypeCount].
        for (std::uint32_t t = 0; t < serialfile::kPacketTypeCount; ++t, ++i) {
            CTraceColumnSet& set = loaded[i];
            BindPacketColumns(set, *model, v, mode, t);
            tail.Columns(v, t) = std::move(set);
        }
    }
    return 0;
}

void CSerialTraceCache::BindPacketColumns(CTraceColumnSet& columns, const CModelDefinition& model,
                                          std::uint32_t viewType, int samplingMode, std::uint32_t packetType)
{
    const int v = static_cast<int>(viewType), t = static_cast<int>(packetType);
    for (CTraceField* column : columns.GetColumns()) {
        CFieldDefinition* d = model.FindFieldDefinition(v, samplingMode, column->GetName(), t);
        // A name the model doesn't know falls back to a stock definition, so the column keeps its
        // place in the set instead of being dropped.
        if (!d)
            d = model.FindFieldDefinition(v, samplingMode, packetType == 24 ? "LinkChange" : "EXT0", t);
        column->SetDefinition(d);
    }
}
