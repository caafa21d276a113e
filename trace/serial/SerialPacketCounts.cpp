/*
 * Adds one packet to the header counters and returns its share of the layer line counts. The class
 * picks a group of counters and the code a slot in it, then the link relations and the kind decide
 * the layer lines.
 */
#include "trace/serial/SerialPacketCounts.h"

#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/SerialPacketKind.h"

SerialPacketLines CountSerialPacket(std::uint16_t kind, const _SerialFilter_T& link, SerialCounters& counters)
{
    SerialPacketLines lines;
    const int code = serialkind::KindCode(kind);
    switch (serialkind::KindClass(kind)) {
    case serialkind::kClassTlp:
        ++counters[0];
        // Codes 1 to 18 go to slots 2 to 19, and any other code to slot 1; the groups below keep
        // their first code slot for unknown codes in the same way.
        ++counters[code >= 1 && code <= 18 ? 1 + code : 1];
        break;
    case serialkind::kClassDllp:
        ++counters[20];
        ++counters[code >= 1 && code <= 16 ? 21 + code : 21];
        break;
    case serialkind::kClassOrderedSet:
        ++counters[38];
        ++counters[code >= 1 && code <= 6 ? 39 + code : 39];
        break;
    case serialkind::kClassLinkEvent:
        ++counters[50];
        ++counters[code == 1 ? 52 : code == 2 ? 53 : 51];
        break;
    default:
        break;
    }
    const bool tlp = serialkind::IsTlp(kind);
    if (tlp && link.LinkDistance != 0) {
        ++counters[serialfile::kCounterLink];
        lines.link = 1;
    }
    // Only the first element of a split chain has a forward link and no backward one, so each
    // chain counts once.
    if (link.SplitBackward == 0 && link.SplitForward != 0)
        ++counters[serialfile::kCounterSplit];
    if (serialkind::IsNonPostedRequest(kind))
        ++lines.split;
    // An implicitly acknowledged request ends at 1 - 1 = 0, a later element of the chain at -1.
    if (tlp && link.LinkDistance == _SerialFilter_T::kImplicitAck &&
        (link.SplitBackward != 0 || serialkind::IsNonPostedRequest(kind)))
        --lines.split;
    if (CSerialTraceLayers::IsDataViewKind(kind)) {
        ++counters[serialfile::kCounterPayLoad];
        lines.data = 1;
    } else if (tlp) {
        lines.otherTlp = 1;
    }
    return lines;
}
