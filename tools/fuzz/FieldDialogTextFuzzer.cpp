// Outside text that the setup dialogs take: a trace's hardware information
// text (the board a field list is offered for), names pasted or dropped as
// event names, and payload cell texts. The board must be one of the known
// product types or -1 with an ECO letter A to Z; a filtered name must hold
// only name characters with the selection inside it; a mask must have a
// mask character for every text character it covers.

#include "FuzzSupport.h"

#include "panes/ui/FieldColumnRules.h"
#include "setup/EventNameRules.h"
#include "setup/FieldDialogRules.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::FuzzInput in(data, size);
    const int start = static_cast<int>(in.U8()) - 8;
    const int end = static_cast<int>(in.U8()) - 8;
    const std::string text = in.RestText();

    panes::BoardIdentity board{0, 1, 2};
    const bool found = panes::ReadBoardIdentity(text, board);
    const int t = board.productType;
    if (!(t == -1 || (t >= 0 && t <= 7 && t != 4)))
        std::abort();
    if (board.ecoLetter < 0 || board.ecoLetter > 25)
        std::abort();
    if (!found && (board.productType != 0 || board.ecoLetter != 1 || board.ecoNumber != 2))
        std::abort();
    (void)panes::OfferField(0x40000u | 0x1000u, text, panes::FieldNameSource::Setup, board, true, {text});

    std::u16string wide;
    for (unsigned char c : text)
        wide.push_back(static_cast<char16_t>(c));
    const setup::EventNameFilterResult r = setup::FilterEventName(wide, start, end);
    for (char16_t c : r.text)
        if (!setup::IsEventNameCharacter(c))
            std::abort();
    const int kept = static_cast<int>(r.text.size());
    if (r.selectionStart < 0 || r.selectionEnd < 0 || r.selectionStart > kept || r.selectionEnd > kept ||
        kept + r.removed != static_cast<int>(wide.size()))
        std::abort();
    (void)setup::CheckEventName(text, {start >= 0, end >= 0});

    const std::string mask = setup::PayloadEditMask(text);
    if (mask.size() < text.size())
        std::abort();
    (void)setup::FieldDialogSection(text);
    return 0;
}
