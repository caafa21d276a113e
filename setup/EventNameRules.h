#pragma once
// The rules for the names of events (and of the items that share their
// dialogs): which characters a typed name keeps, and which names clash
// with the trigger sequencer language or with the predefined event
// combinations. Used by the insert and rename dialogs and by anything that
// names events from outside text (pasted rows).

#include <array>
#include <string>

namespace setup {

// The words of the sequencer language, in the order they are checked.
inline constexpr std::array<const char*, 12> kSequencerWords = {
    "Sampling", "Store", "If", "Delay", "Count", "Elsif", "Else", "Trigger", "Goto", "Halt", "Endif", "Start Exerciser"};
// The predefined event combinations.
inline constexpr std::array<const char*, 3> kEventCombinationWords = {"ALL", "NOTHING", "ANYTHING"};

// A letter A to Z or a to z, a digit, "-" or "_".
bool IsEventNameCharacter(char16_t c);

struct EventNameFilterResult {
    std::u16string text;   // the kept characters
    int removed = 0;       // characters taken out
    int selectionStart = 0;
    int selectionEnd = 0;
};
// Removes every character that is not an event name character; the
// selection start and end (positions in text) move left by the removed
// characters before them (positions outside the text are clamped).
EventNameFilterResult FilterEventName(const std::u16string& text, int selectionStart, int selectionEnd);

struct EventNameCheck {
    bool combinationWords = true;   // refuse "ALL", "NOTHING", "ANYTHING"
    bool sequencerWords = true;     // refuse the sequencer's words; the message names the "sequencer"
};
// The warning text for a refused name; empty when the name passes (an empty
// name passes: the callers refuse it). Comparisons are exact.
std::string CheckEventName(const std::string& name, EventNameCheck check);
// The caption of that warning.
inline constexpr const char* kEventNameWarningCaption = "Warning";

} // namespace setup
