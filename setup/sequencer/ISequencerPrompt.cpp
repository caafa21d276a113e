/*
 * Sends each warning to the one process-wide prompt held in an atomic pointer, or logs it as
 * "title: text" when the pointer is null.
 */
#include "setup/sequencer/ISequencerPrompt.h"

#include "platform/Log.h"

#include <atomic>

namespace {
std::atomic<ISequencerPrompt*> g_prompt{nullptr};
}

void ISequencerPrompt::Install(ISequencerPrompt* prompt) { g_prompt.store(prompt); }

void ISequencerPrompt::Show(const std::string& title, const std::string& text)
{
    if (ISequencerPrompt* p = g_prompt.load())
        p->Warning(title, text);
    else
        plat::Log(plat::LogLevel::Warning, title + ": " + text);
}
