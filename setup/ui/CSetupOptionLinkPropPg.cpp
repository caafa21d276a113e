/*
 * Edits the link options of a setup, keeping the controls in step with the link rules. A toggled
 * automatic box or a newly picked width runs ApplyRules, which collects the controls into options,
 * lets setup::ApplyLinkRules adjust them and shows the result. The busy_ flag stops the signals
 * raised by that showing from starting another round. The owner sets options and trainedWidth
 * before Fill and reads options after Collect. Radio button ids double as the stored option
 * values.
 */
#include "setup/ui/CSetupOptionLinkPropPg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace {
QButtonGroup* RadioGroup(QWidget* page, QLayout* layout, const QString& title, const QString& name,
                         const std::vector<const char*>& texts)
{
    auto* box = new QGroupBox(title, page);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(page);
    group->setObjectName(name);
    for (std::size_t n = 0; n < texts.size(); ++n) {
        auto* b = new QRadioButton(QString::fromLatin1(texts[n]), box);
        b->setObjectName(name + QString::number(n));
        // The id is the position in texts, so "x4" in the width group is id 2; inserting a text in
        // the middle would shift the stored values.
        group->addButton(b, static_cast<int>(n));
        column->addWidget(b);
    }
    layout->addWidget(box);
    return group;
}
void Check(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group does not let its checked button be cleared, so exclusivity is lifted
        // for a moment. This runs for a value that has no button, after which checkedId() is -1.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}
void Enable(QButtonGroup* group, bool on)
{
    // A button group is not a widget and cannot be disabled as a whole.
    for (QAbstractButton* b : group->buttons())
        b->setEnabled(on);
}
} // namespace

CSetupOptionLinkPropPg::CSetupOptionLinkPropPg(QWidget* parent) : uikit::PropertyPage(QStringLiteral("Link"), parent)
{
    auto* layout = new QVBoxLayout(this);
    clock_ = RadioGroup(this, layout, QStringLiteral("Reference Clock"), QStringLiteral("Clock"),
                        {"&Internal Clock (Does not support Spread Spectrum Clocking)",
                         "&System Clock (Supports Spread Spectrum Clocking)"});
    width_ = RadioGroup(this, layout, QStringLiteral("Link Width"), QStringLiteral("Width"), {"x1", "x2", "x4", "x8"});
    upOrder_ = RadioGroup(this, layout, QStringLiteral("Upstream Lane Order"), QStringLiteral("UpOrder"),
                          {"Normal", "Reversed"});
    downOrder_ = RadioGroup(this, layout, QStringLiteral("Downstream Lane Order"), QStringLiteral("DownOrder"),
                            {"Normal", "Reversed"});
    scrambling_ = RadioGroup(this, layout, QStringLiteral("Scrambling"), QStringLiteral("Scrambling"),
                             {"Spec Rev &1.0 Compatibility Mode", "Spec Rev 1.0&a Compatibility Mode",
                              "&No Scrambling"});
    auto* lanes = new QGroupBox(QStringLiteral("Lane Polarity"), this);
    auto* grid = new QGridLayout(lanes);
    for (int lane = 0; lane < 8; ++lane) {
        const auto l = static_cast<std::size_t>(lane);
        up_[l] = new QCheckBox(QStringLiteral("L%1").arg(lane), lanes);
        up_[l]->setObjectName(QStringLiteral("Up%1").arg(lane));
        down_[l] = new QCheckBox(QStringLiteral("L%1").arg(lane), lanes);
        down_[l]->setObjectName(QStringLiteral("Down%1").arg(lane));
        // Row 0 holds the upstream lanes and row 1 the downstream lanes, with the lane number as
        // the column.
        grid->addWidget(up_[l], 0, lane);
        grid->addWidget(down_[l], 1, lane);
    }
    layout->addWidget(lanes);
    // The order is fixed: Fill, Collect, ShownWidth and LinkLanes address these boxes by index,
    // with 0 for width, 1 for polarity, 2 for scrambling and 3 for reversal.
    const std::array<const char*, 4> autoTexts = {"Automatic Link Width", "Automatic Lane Polarity",
                                                  "Automatic Scrambling", "Automatic Lane Reversal"};
    for (std::size_t n = 0; n < auto_.size(); ++n) {
        auto_[n] = new QCheckBox(QString::fromLatin1(autoTexts[n]), this);
        auto_[n]->setObjectName(QStringLiteral("Auto%1").arg(n));
        layout->addWidget(auto_[n]);
        connect(auto_[n], &QCheckBox::toggled, this, &CSetupOptionLinkPropPg::ApplyRules);
    }
    // A change of width is reported twice, for the button going off and for the one coming on;
    // only the second runs the rules.
    connect(width_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            ApplyRules();
    });
}

void CSetupOptionLinkPropPg::Fill()
{
    // Without the flag the first box to change would run Collect and overwrite options with
    // controls that have not been filled yet.
    busy_ = true;
    for (std::size_t n = 0; n < auto_.size(); ++n) {
        const std::int32_t v = n == 0 ? options.autoWidth : n == 1 ? options.autoPolarity
                             : n == 2 ? options.autoScrambling : options.autoReversal;
        // The boxes are set before Show, which reads the automatic width box to choose the width
        // and the lane count.
        auto_[n]->setChecked(v != 0);
    }
    busy_ = false;
    setup::ApplyLinkRules(options);
    Show();
}

void CSetupOptionLinkPropPg::Show()
{
    busy_ = true;
    // The rules write to their argument, so they run on a copy here: only the enabling is wanted,
    // and showing leaves options unchanged.
    setup::LinkOptions o = options;
    const setup::LinkEnables e = setup::ApplyLinkRules(o);
    Check(clock_, options.referenceClock);
    Check(width_, ShownWidth());
    Check(upOrder_, options.upstreamOrder);
    Check(downOrder_, options.downstreamOrder);
    Check(scrambling_, options.scrambling);
    const int lanes = LinkLanes();
    for (std::size_t l = 0; l < 8; ++l) {
        up_[l]->setChecked(options.upstreamPolarity[l]);
        down_[l]->setChecked(options.downstreamPolarity[l]);
        up_[l]->setEnabled(e.lanes[l]);
        down_[l]->setEnabled(e.lanes[l]);
        // Lanes beyond the link's width are hidden, while those within it may be visible but
        // disabled by the rules.
        up_[l]->setHidden(static_cast<int>(l) >= lanes);
        down_[l]->setHidden(static_cast<int>(l) >= lanes);
    }
    Enable(width_, e.widthRadios);
    Enable(scrambling_, e.scramblingRadios);
    Enable(upOrder_, e.reversalGroups);
    Enable(downOrder_, e.reversalGroups);
    busy_ = false;
}

// Under automatic width the trained width shows (when a button has it); the
// choice kept for a later manual width stays as it was.
int CSetupOptionLinkPropPg::ShownWidth() const
{
    if (!auto_[0]->isChecked())
        return options.width;
    // Turns a lane count into a button id: a trained width of 4 gives 2, the "x4" button. Widths
    // without a button, such as 0 or 3, fall back to the stored choice.
    switch (trainedWidth) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return options.width;
    }
}

int CSetupOptionLinkPropPg::LinkLanes() const
{
    // Under automatic width the trained width counts: 4 shows L0 to L3, and a value outside 1 to 8
    // shows all eight lanes.
    if (auto_[0]->isChecked())
        return trainedWidth >= 1 && trainedWidth <= 8 ? static_cast<int>(trainedWidth) : 8;
    return setup::LinkLaneCount(options.width);
}

void CSetupOptionLinkPropPg::Collect()
{
    options.referenceClock = clock_->checkedId();
    // While automatic width is on, the radios may show the trained width, which is not a choice of
    // the user and so is not stored.
    if (!auto_[0]->isChecked())
        options.width = width_->checkedId();
    options.upstreamOrder = upOrder_->checkedId();
    options.downstreamOrder = downOrder_->checkedId();
    options.scrambling = scrambling_->checkedId();
    for (std::size_t l = 0; l < 8; ++l) {
        // Hidden and disabled boxes are read as well, so a lane's polarity is kept while the link
        // is too narrow to show it.
        options.upstreamPolarity[l] = up_[l]->isChecked();
        options.downstreamPolarity[l] = down_[l]->isChecked();
    }
    options.autoWidth = auto_[0]->isChecked() ? 1 : 0;
    options.autoPolarity = auto_[1]->isChecked() ? 1 : 0;
    options.autoScrambling = auto_[2]->isChecked() ? 1 : 0;
    options.autoReversal = auto_[3]->isChecked() ? 1 : 0;
}

void CSetupOptionLinkPropPg::ApplyRules()
{
    // Show checks buttons and so raises the signals connected to this method; they end here.
    if (busy_)
        return;
    // Collecting comes first, since Show repaints from options and would otherwise undo the change
    // that led here, along with polarity boxes ticked since the last round.
    Collect();
    setup::ApplyLinkRules(options);
    Show();
}
