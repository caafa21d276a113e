/*
 * Lets the user change three flags and one fixed-pitch font, with settings_ as the copy that the
 * store, the controls and the applier share. Data goes from the store to settings_ in Initialize,
 * to the controls in OnPageSetup, and back to settings_ in ApplyStep, which then runs the applier.
 * OK adds the write to the store, while Cancel replaces the copy with the stored values.
 */
#include "panes/options/ui/CCustomizeStatisticsSetupPage.h"

#include "panes/options/ViewOptionsStore.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "panes/options/ui/PageControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

CCustomizeStatisticsSetupPage::CCustomizeStatisticsSetupPage(QWidget* parent)
    : CCustomizePage(QStringLiteral("Statistics Setup"), QStringLiteral("Views"), 283,
                     QStringLiteral("Customize the statistics setup views"), true)
{
    setParent(parent);
    settings_.grid = settings_.fieldSwapping = settings_.fieldTooltips = 0;
    auto* layout = new QVBoxLayout(this);
    grid_ = optionsui::AddCheck(this, layout, tr("Show watermark &grid (PCI/PCI-X/VME only)"));
    fieldSwapping_ = optionsui::AddCheck(this, layout, tr("Allow &field column swapping by drag and drop (PCI/PCI-X/VME only)"));
    fieldTooltips_ = optionsui::AddCheck(this, layout, tr("Tooltip on field &headers"));
    auto* fonts = new QGridLayout;
    layout->addLayout(fonts);
    font_ = optionsui::AddFontRow(this, fonts, 0, tr("Fon&t..."), true);
    layout->addStretch();
}

// The flags come from the caller and the font from a fresh StatisticsSetupOptions. The section
// must be set before HasSection is asked; without one the defaults stand and the applier does not
// run.
void CCustomizeStatisticsSetupPage::Initialize(int grid, int fieldSwapping, int fieldTooltips,
                                               plat::SettingsStore* store, const std::string& key,
                                               std::function<void()> applier)
{
    settings_ = appbase::StatisticsSetupOptions{};
    settings_.grid = grid;
    settings_.fieldSwapping = fieldSwapping;
    settings_.fieldTooltips = fieldTooltips;
    SetSection(store, key, std::move(applier));
    if (!HasSection())
        return;
    options::ReadStatisticsSetupOptions(Store(), Key(), settings_);
    RunApplier();
}

// The flags are integers, and any value but 0 ticks the box. ApplyStep writes back 0 or 1, so a 2
// would come back as 1.
void CCustomizeStatisticsSetupPage::OnPageSetup()
{
    grid_->setChecked(settings_.grid != 0);
    fieldSwapping_->setChecked(settings_.fieldSwapping != 0);
    fieldTooltips_->setChecked(settings_.fieldTooltips != 0);
    font_->SetFontWithSample(settings_.font);
}

bool CCustomizeStatisticsSetupPage::ApplyStep()
{
    settings_.grid = grid_->isChecked() ? 1 : 0;
    settings_.fieldSwapping = fieldSwapping_->isChecked() ? 1 : 0;
    settings_.fieldTooltips = fieldTooltips_->isChecked() ? 1 : 0;
    settings_.font = font_->GetFontInfo();
    RunApplier();
    return true;
}

bool CCustomizeStatisticsSetupPage::OnClosePage(bool ok)
{
    // The order matters: ApplyStep brings the controls into settings_ first, so the write stores
    // what the user sees.
    if (ok) {
        if (!ApplyStep())
            return false;
        if (HasSection())
            options::WriteStatisticsSetupOptions(Store(), Key(), settings_);
        return true;
    }
    // Rereading alone would leave the windows with the values of an earlier Apply, hence the
    // second run of the applier.
    if (HasSection()) {
        settings_ = options::RereadStatisticsSetupOptions(Store(), Key(), settings_);
        RunApplier();
    }
    return true;
}
