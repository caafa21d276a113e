/*
 * Gives the base answers of a bus model and keeps the locked use count behind tables shared by a
 * model class. Most answers are neutral, such as zero, null or an untouched output, so a derived
 * model overrides just what its bus offers. Lookups by name go through the virtual
 * GetFieldDefinitions, so a model that supplies its tables there gets the search as well. Each
 * Acquire that returns needs one matching Release, or the tables are freed too early or not at
 * all.
 */
#include "model/CModelDefinition.h"

#include "model/CFieldDefinition.h"
#include "model/DecodeContext.h"

int ModelShare::Acquire(const std::function<int()>& build)
{
    // Held while build runs, so a second thread waits until the tables are complete. build must
    // not call back into the same ModelShare, because std::mutex cannot be locked twice by one
    // thread.
    std::lock_guard<std::mutex> guard(lock_);
    int result = 1;
    if (useCount_ == 0 && build)
        result = build();
    // Counts the holder whatever build returned, so a Release is owed even after a result of 0,
    // and the next Acquire returns 1 without building.
    ++useCount_;
    return result;
}

void ModelShare::Release(const std::function<void()>& free)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Ignores a Release without a holder; decrementing zero would wrap the 16-bit count to 65535.
    if (useCount_ == 0)
        return;
    // With two holders the first Release goes from 2 to 1 and keeps the tables, the second reaches
    // 0 and frees them. free runs under the lock, so a waiting Acquire builds only after it has
    // finished.
    if (--useCount_ == 0 && free)
        free();
}

std::uint16_t ModelShare::UseCount() const
{
    // The count is a snapshot: another thread may change it as soon as the lock is dropped.
    std::lock_guard<std::mutex> guard(lock_);
    return useCount_;
}

// Zero means no mismatch; calculated is not written, so the caller must not read a computed CRC
// from it.
int CModelDefinition::CheckPacketCrc(int, int, const DecodeContext&, std::span<const std::uint8_t>,
                                     std::uint32_t&)
{
    return 0;
}

int CModelDefinition::EvaluatePacketCheck(int, int, std::uint32_t, const DecodeContext&,
                                          std::span<const std::uint8_t>)
{
    return 0;
}

int CModelDefinition::ExtractPatternSelector(std::span<std::uint32_t>, int) { return 0; }
int CModelDefinition::GetCapacity() const { return capacity_; }

void CModelDefinition::GetMnemonicTable(const std::string*& table, int& columns, int& rows) const
{
    // There is no grid here, so callers must check the sizes or the pointer before indexing.
    // GetPacketTypeNames gets the same answer, as it forwards to this method.
    table = nullptr;
    columns = rows = 0;
}

int CModelDefinition::GetPacketTypeParameter(int) const { return 0; }
int CModelDefinition::IsFieldAbsent(const CTraceField*, const DecodeContext*, SampleWords) const { return 0; }

DecodeContext& CModelDefinition::InitDecodeContext(DecodeContext& context, SampleWords) const
{
    // Only these four members are reset; the others keep what the caller's context held. The same
    // object is returned, not a copy.
    context.FirstSymbolBit = 0;
    context.HeaderEndBit = 0;
    context.PayloadBits = 0;
    context.LinkWidth = 1;
    return context;
}

void CModelDefinition::GetPacketToolTip(std::uint64_t, DecodeContext&, SampleWords, SampleWords, int,
                                        const CAddrMnemonicArray*, std::string&, std::uint64_t&,
                                        std::vector<std::uint8_t>&, int& payloadDWords, int&, int&)
{
    // The only output written: zero marks the payload as empty, while html, address, payload and
    // the byte enables keep the caller's contents.
    payloadDWords = 0;
}

void CModelDefinition::GetTraceColumnNames(std::vector<std::vector<std::string>>&, std::vector<std::uint32_t>&,
                                           std::vector<std::uint32_t>&)
{
}

int CModelDefinition::ClassifyPacket(int, int, int, SampleWords, int, int*) const { return 0; }
const std::vector<std::string>& CModelDefinition::GetStringList() const { return stringList_; }
// Together with the 5 planes below this makes 5 * 20 = 100 words per encoded pattern; overriding
// either size changes that total.
int CModelDefinition::GetPatternWordCount() const { return 20; }
int CModelDefinition::GetSampleWordCount() const { return 10; }
int CModelDefinition::GetPatternPlaneCount() const { return 5; }
int CModelDefinition::GetAuxiliarySize() const { return 0; }
const ProtocolRuleRecord* CModelDefinition::GetProtocolRules(int) const { return nullptr; }
int CModelDefinition::SupportsTraceCounting() const { return 0; }
void CModelDefinition::ResetStatistics(const StatisticsParameters&) {}
int CModelDefinition::ProcessSample(std::uint64_t, SampleWords, std::uint32_t) { return 0; }
void CModelDefinition::FinishStatisticsStep() {}
std::uint64_t CModelDefinition::GetCounterValue(int) const { return 0; }
int CModelDefinition::ReorderPatternBytes(std::span<const std::uint8_t>, std::span<std::uint8_t>) const { return 0; }
// Codes pass through unchanged unless a model has its own translation.
int CModelDefinition::TranslateCode(int code) const { return code; }
const CStatisticsCounterDefinitionArray* CModelDefinition::GetStatisticsOtherDefinitions() const { return nullptr; }
const CStatisticsCounterDefinitionArray* CModelDefinition::GetStatisticsCounterDefinitions() const { return nullptr; }
// Charts count as supported although the definitions below are null, so a caller has to test that
// pointer too.
int CModelDefinition::SupportsCharts() const { return 1; }
const CStatisticsChartDefinitionArray* CModelDefinition::GetStatisticsChartDefinitions() const { return nullptr; }
// The eight bits from 228 to 235 lie within the 10 * 32 = 320 bits of the default sample; a model
// with another sample layout must keep position, mask and word count in step.
int CModelDefinition::GetStatusBytePosition() const { return 228; }
int CModelDefinition::GetStatusByteMask() const { return 255; }
void CModelDefinition::GetListedFieldName(std::string& name, int, int) const { name.clear(); }

CFieldDefinition* CModelDefinition::FindFieldDefinition(int table, int samplingMode, std::string name,
                                                        int packetType) const
{
    // A null table and null entries are both tolerated and lead to a null result if nothing
    // matches. The pointer returned is the table's own entry, so a change made through it is seen
    // by everyone who uses that table.
    if (const CFieldDefinitionArray* list = GetFieldDefinitions(table, samplingMode, packetType))
        for (CFieldDefinition* d : *list)
            if (d && d->GetName() == name)
                return d;
    return nullptr;
}

const CFieldDefinitionArray* CModelDefinition::GetFieldDefinitions(int, int, int) const { return nullptr; }
int CModelDefinition::GetTriggerPositionCount() const { return triggerPositionCount_; }
// The index is ignored and the model's name stands in for the text, as in the mode and packet type
// names below. The reference is to a member and is valid only as long as the model lives.
const std::string& CModelDefinition::GetTriggerPositionText(int) const { return name_; }
int CModelDefinition::GetSequencerItemLimit() const { return sequencerItemLimit_; }
int CModelDefinition::GetSequencerLimit() const { return sequencerLimit_; }
int CModelDefinition::GetSamplingModeCount() const { return samplingModeCount_; }
int CModelDefinition::GetPacketTypeCount() const { return packetTypeCount_; }
const std::string& CModelDefinition::GetSamplingModeName(int) const { return name_; }
const std::string& CModelDefinition::GetPacketTypeName(int, int) const { return name_; }
int CModelDefinition::GetBusType() const { return busType_; }
const std::string& CModelDefinition::GetBusName() const { return busName_; }
const std::string& CModelDefinition::GetBusIdentifier() const { return busIdentifier_; }
int CModelDefinition::GetMaxEvents() const { return maxEvents_; }
const CFieldDefinitionArray* CModelDefinition::GetDefaultTraceFields(int, int, int) const { return nullptr; }
// Nothing to build counts as success, the same 1 that ModelShare::Acquire gives when it does not
// build.
int CModelDefinition::BuildFieldDefinitions() { return 1; }

std::string CModelDefinition::ListedFieldName(const CFieldDefinitionArray* table, int n)
{
    // An n past the last listed field gives the same empty text at the end, so callers can count n
    // up until the text is empty.
    if (!table || n < 0)
        return {};
    int count = 0;
    // The order of the tests matters: count moves on only for non-null entries with kFlagListed.
    // For listed, unlisted, listed and n = 1, the first entry raises count to 1, the second leaves
    // it, and the third is returned.
    for (const CFieldDefinition* d : *table)
        if (d && (d->GetFlags() & kFlagListed) && count++ == n)
            return d->GetName();
    return {};
}
