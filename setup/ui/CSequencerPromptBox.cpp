/*
 * Hands each sequencer warning to the uikit message box, text before title.
 */
#include "setup/ui/CSequencerPromptBox.h"

#include "uikit/MessageBox.h"

void CSequencerPromptBox::Warning(const std::string& title, const std::string& text)
{
    uikit::MessageBox(text, title, uikit::MB_OK | uikit::MB_ICONWARNING);
}
