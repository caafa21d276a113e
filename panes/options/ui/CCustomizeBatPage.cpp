/*
 * Edits two detail flags and a font, with settings_ as the copy between the store, the controls
 * and the applier. Initialize fills it, OnPageSetup shows it, and ApplyStep collects the controls'
 * state back into it. Closing with OK applies and then saves; closing with Cancel reloads from the
 * store and applies the result.
 */
#include "panes/options/ui/CCustomizeBatPage.h"

#include "panes/options/ViewOptionsStore.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "panes/options/ui/PageControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

CCustomizeBatPage::CCustomizeBatPage(QWidget* parent)
    : CCustomizePage(QStringLiteral("Protocol Checker"), QStringLiteral("Views"), 246, QString(), true)
{
    setParent(parent);
    settings_.showDetails = settings_.tooltipDetails = 0;
    auto* layout = new QVBoxLayout(this);
    showDetails_ = optionsui::AddCheck(this, layout, tr("Show &detailed description"));
    tooltipDetails_ = optionsui::AddCheck(this, layout, tr("Detailed description as &tooltip "));
    auto* fonts = new QGridLayout;
    layout->addLayout(fonts);
    // Scalable fonts of 7 to 20 points; the sample names the face alone.
    font_ = optionsui::AddFontRow(this, fonts, 0, tr("Fo&nt..."), false);
    layout->addStretch();
}

void CCustomizeBatPage::Initialize(int showDetails, int tooltipDetails, plat::SettingsStore* store,
                                   const std::string& key, std::function<void()> applier)
{
    // Starting from a fresh structure resets the font; the two flags then take the caller's
    // values, which serve as defaults for the read below.
    settings_ = appbase::BatOptions{};
    settings_.showDetails = showDetails;
    settings_.tooltipDetails = tooltipDetails;
    SetSection(store, key, std::move(applier));
    // Without a section the caller's flags stand and the applier is not run.
    if (!HasSection())
        return;
    options::ReadBatOptions(Store(), Key(), settings_);
    RunApplier();
}

void CCustomizeBatPage::OnPageSetup()
{
    showDetails_->setChecked(settings_.showDetails != 0);
    tooltipDetails_->setChecked(settings_.tooltipDetails != 0);
    font_->SetFontWithSample(settings_.font);
}

bool CCustomizeBatPage::ApplyStep()
{
    settings_.showDetails = showDetails_->isChecked() ? 1 : 0;
    settings_.tooltipDetails = tooltipDetails_->isChecked() ? 1 : 0;
    settings_.font = font_->GetFontInfo();
    // settings_ is complete by now, so an applier that calls GetSettings sees the new values.
    RunApplier();
    return true;
}

bool CCustomizeBatPage::OnClosePage(bool ok)
{
    if (ok) {
        if (!ApplyStep())
            return false;
        if (HasSection())
            options::WriteBatOptions(Store(), Key(), settings_);
        return true;
    }
    if (HasSection()) {
        // Stored values replace those an earlier ApplyStep may have left in settings_; without a
        // section, Cancel changes nothing.
        settings_ = options::RereadBatOptions(Store(), Key(), settings_);
        RunApplier();
    }
    return true;
}
