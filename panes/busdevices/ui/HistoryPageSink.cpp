/*
 * Passes report lines on to a history control, each with the colour set at that moment, so a later
 * colour change leaves earlier lines alone.
 */
#include "panes/busdevices/ui/HistoryPageSink.h"

#include "grid/ui/CHistoryCtrl.h"

#include <QScrollBar>

namespace busdev {

void HistoryPageSink::Clear() { page_.ClearHistory(); }

void HistoryPageSink::Append(const std::string& line) {
    // COLORREF: red in the low byte.
    const QColor text(colour_ & 0xFF, (colour_ >> 8) & 0xFF, (colour_ >> 16) & 0xFF);
    // A colour_ of 0x0000FF gives red 255, green 0, blue 0.
    page_.AddLine(QString::fromStdString(line), text, page_.palette().base().color());
}

void HistoryPageSink::ScrollToTop() {
    if (QScrollBar* bar = page_.verticalScrollBar()) bar->setValue(0);
}

} // namespace busdev
