#pragma once
// The warning boxes of the sequencer's conversions. The program installs a
// prompt that shows a warning message box with only an OK button, owned by
// the main window; without one the warnings are written to the log.

#include <string>

class ISequencerPrompt {
public:
    virtual ~ISequencerPrompt() = default;
    virtual void Warning(const std::string& title, const std::string& text) = 0;

    // The program-wide prompt (not owned); null removes it.
    static void Install(ISequencerPrompt* prompt);
    // Shows the warning through the installed prompt.
    static void Show(const std::string& title, const std::string& text);
};
