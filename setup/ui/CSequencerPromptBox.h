#pragma once
// The sequencer's conversion warnings as message boxes with an OK button
// and a warning icon (the program installs one at start).

#include "setup/sequencer/ISequencerPrompt.h"

class CSequencerPromptBox : public ISequencerPrompt {
public:
    void Warning(const std::string& title, const std::string& text) override;
};
