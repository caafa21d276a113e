// Event data from the clipboard or a drag (another program's text): the
// event-name line split into names, each name through the insert dialog's
// filter and checks, the names pasting tries, and the edit masks of the
// values. A kept name holds only name characters and is refused exactly
// when it is empty or a reserved word; each line's names joined with tabs
// give back the line. Both setups' checks are run: the analyzer's (the
// sequencer's words reserved) and the statistics setup's (the counter
// expressions').

#include "FuzzSupport.h"

#include "grid/CDropText.h"
#include "setup/EventGridRules.h"
#include "setup/EventNameRules.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::FuzzInput in(data, size);
    const unsigned flags = in.U16();
    const std::string text = in.RestText();

    const std::string_view afterFields = grid::CDropText::Values(text);
    const std::string line(grid::CDropText::HeaderLine(afterFields));
    const std::vector<std::string> names = setup::EventClipNames(line);
    std::string joined;
    for (const std::string& n : names)
        joined += n + '\t';
    if (joined != line && joined != line + '\t')
        std::abort();
    for (const std::string& name : names) {
        const bool sequencerWords = (flags & 0x8000) == 0;
        const setup::PastedNameCheck check = setup::CheckPastedEventName(name, sequencerWords);
        for (const char c : check.name)
            if (!setup::IsEventNameCharacter(static_cast<unsigned char>(c)))
                std::abort();
        const bool refused = check.name.empty() || !setup::CheckEventName(check.name, {true, sequencerWords}).empty();
        if (refused != !check.message.empty())
            std::abort();
        // The counter expressions reserve fewer words than the sequencer.
        if (!sequencerWords && !check.message.empty() && setup::CheckPastedEventName(name, true).message.empty())
            std::abort();
        if (setup::PastedEventName(check.name, 2).find(check.name) == std::string::npos)
            std::abort();
    }
    for (const grid::CDropText::Piece& piece : grid::CDropText::Pieces(grid::CDropText::Values(afterFields)))
        for (int e = 0; e <= static_cast<int>(setup::EventCellEditor::KitDropList); ++e)
            (void)setup::EventEditMask(static_cast<setup::EventCellEditor>(e), flags, piece.value);
    return 0;
}
