#include "setup/EventNameRules.h"

#include "platform/Text.h"

#include <algorithm>

namespace setup {

bool IsEventNameCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

EventNameFilterResult FilterEventName(const std::u16string& text, int selectionStart, int selectionEnd)
{
    const int length = static_cast<int>(text.size());
    EventNameFilterResult r;
    r.selectionStart = std::clamp(selectionStart, 0, length);
    r.selectionEnd = std::clamp(selectionEnd, 0, length);
    const int start = r.selectionStart;
    const int end = r.selectionEnd;
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[static_cast<std::size_t>(i)];
        if (IsEventNameCharacter(c)) {
            r.text.push_back(c);
            continue;
        }
        ++r.removed;
        if (i < start)
            --r.selectionStart;
        if (i < end)
            --r.selectionEnd;
    }
    return r;
}

std::string CheckEventName(const std::string& name, EventNameCheck check)
{
    if (check.combinationWords)
        for (const char* word : kEventCombinationWords)
            if (name == word)
                return plat::Format("The word %s is reserved as a specific event combination by the %s,\nand can not "
                                    "be used as an event name",
                                    name.c_str(), check.sequencerWords ? "sequencer" : "counter expressions");
    if (check.sequencerWords)
        for (const char* word : kSequencerWords)
            if (name == word)
                return plat::Format("The word %s is reserved by the sequencer,\nand can not be used as an event name",
                                    name.c_str());
    return {};
}

} // namespace setup
