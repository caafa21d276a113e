/*
 * Replaces the text of an attribute-phase field with dots when the command or the bus state gives
 * it no meaning. DotAttributeField runs after the field has formatted its value and overwrites
 * that text; the command counts whenever decoding is on, the state only on clock rows.
 */
#include "model/pcix/AttributeFields.h"

namespace pcix {

const char* AttributeDontCare(AttributeRule rule)
{
    // UpdateAttributeField compares this text exactly with the field's own, so its length must
    // match the field's digits.
    switch (rule) {
    case AttributeRule::kByteCount: return "xxx";
    case AttributeRule::kNoSnoop: return "x";
    default: return "xxxx";
    }
}

void DotAttributeField(const CFieldDefinition& d, std::string& text, SampleWords sample, int mode,
                       AttributeRule rule)
{
    if (!(mode & kModeDecode))
        return;
    std::uint64_t command = 0, state = 0;
    if (!SubValue(d, 1, sample, command) || !SubValue(d, 0, sample, state))
        return;
    command &= 0xFF;
    bool byCommand = false, byState = IsBeforeAttribute(state);
    const char* dots = "....";
    switch (rule) {
    case AttributeRule::kDwordEnables:
        // The comparison covers every code from kSplitCompletion up, so it depends on the numeric
        // order of the commands.
        byCommand = command == kMemWrite || command == kAliasReadBlock || command == kAliasWriteBlock ||
                    command >= kSplitCompletion;
        break;
    case AttributeRule::kByteCount:
        byCommand = command <= kIoWrite || command == kMemReadDword || command == kConfigRead ||
                    command == kConfigWrite;
        byState = byState || IsInitiatorWait(state) || IsTargetResponse(state);
        dots = "...";
        break;
    case AttributeRule::kCompleterId:
        // This is the reverse of the kNoSnoop test, so the command dots exactly one of the two.
        byCommand = command != kSplitCompletion;
        break;
    case AttributeRule::kNoSnoop:
        byCommand = command == kSplitCompletion;
        dots = ".";
        break;
    }
    if (byCommand || ((mode & kModeClockRows) && byState))
        text = dots;
}

} // namespace pcix
