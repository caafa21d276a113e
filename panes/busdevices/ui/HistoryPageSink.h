#pragma once
// A text page of the bus devices pane as the reports see it: the lines go
// to a history control in the colour current when they were appended.

#include "panes/busdevices/ReportSink.h"

namespace grid { class CHistoryCtrl; }

namespace busdev {

class HistoryPageSink : public ReportSink {
public:
    explicit HistoryPageSink(grid::CHistoryCtrl& page) : page_(page) {}
    void Clear() override;
    std::uint32_t TextColour() const override { return colour_; }
    void SetTextColour(std::uint32_t colour) override { colour_ = colour; }
    void Append(const std::string& line) override;
    void ScrollToTop() override;

private:
    grid::CHistoryCtrl& page_;
    std::uint32_t colour_ = 0;
};

} // namespace busdev
