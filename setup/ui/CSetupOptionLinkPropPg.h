#pragma once
// "Link" (PCI Express): reference clock, link width, lane order, scrambling,
// lane polarity and the four automatic switches. The hardware options
// sheet fills and reads its values; the rules of the automatic switches
// run when the page opens and whenever a switch or a width changes.

#include "setup/analyzer/SetupOptionRules.h"
#include "uikit/PropertyPage.h"

#include <array>

class QButtonGroup;
class QCheckBox;

class CSetupOptionLinkPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CSetupOptionLinkPropPg(QWidget* parent = nullptr);

    setup::LinkOptions options;   // in and out
    // The width the link trained to, in lanes (0: down or not known). Under
    // "Automatic Link Width" its button shows checked, and the lane polarity
    // checks list only the link's lanes.
    unsigned trainedWidth = 0;

    void Fill();
    void Collect();

    QButtonGroup* WidthButtons() const { return width_; }
    QButtonGroup* ScramblingButtons() const { return scrambling_; }
    QButtonGroup* UpstreamOrderButtons() const { return upOrder_; }
    QButtonGroup* DownstreamOrderButtons() const { return downOrder_; }
    QCheckBox* LaneBox(bool upstream, int lane) const
    {
        return (upstream ? up_ : down_)[static_cast<std::size_t>(lane)];
    }
    // 0 width, 1 polarity, 2 scrambling, 3 lane reversal.
    QCheckBox* AutoBox(int n) const { return auto_[static_cast<std::size_t>(n)]; }

private:
    void ApplyRules();
    void Show();
    int ShownWidth() const;
    int LinkLanes() const;

    bool busy_ = false;
    QButtonGroup* clock_;
    QButtonGroup* width_;
    QButtonGroup* upOrder_;
    QButtonGroup* downOrder_;
    QButtonGroup* scrambling_;
    std::array<QCheckBox*, 8> up_{};
    std::array<QCheckBox*, 8> down_{};
    std::array<QCheckBox*, 4> auto_{};
};
