#include "trace/serial/SerialPacketLabels.h"

#include <cstdio>

namespace serialpacketlabels {

namespace {
bool Has(std::string_view name, std::string_view word) { return name.find(word) != std::string_view::npos; }
} // namespace

KindLabel PacketKindLabel(std::string_view typeName)
{
    if (Has(typeName, "TLP"))
        return {" TLP  ", KindBitmap::Tlp};
    if (Has(typeName, "DLLP"))
        return {" DLLP ", KindBitmap::Dllp};
    if (Has(typeName, "PLP"))
        return {" PLP  ", KindBitmap::Plp};
    if (Has(typeName, "Link Change"))
        return {"LNKCHG", KindBitmap::LinkChange};
    if (Has(typeName, "Link"))
        return {" LINK ", KindBitmap::Link};
    if (Has(typeName, "Split"))
        return {" SPLIT", KindBitmap::Split};
    if (Has(typeName, "Undefined"))
        return {" UDEF ", KindBitmap::Other};
    return {" OTHER", KindBitmap::Other};
}

std::string ColourKey(std::string_view typeName)
{
    for (const char* word : {"TLP", "DLLP", "PLP", "Link Change", "Link", "Split"})
        if (Has(typeName, word))
            return word;
    return Has(typeName, "Undefined") ? "Undefined" : "Other";
}

} // namespace serialpacketlabels
