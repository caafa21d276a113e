/*
 * Edits three flags and three fonts through a working copy, settings_, that sits between the store
 * and the controls. Initialize fills the copy, OnPageSetup shows it in the controls, and ApplyStep
 * reads the controls back and runs the applier. The page writes to the store only when it closes
 * with OK; Cancel rereads the store and applies the result. Initialize has to run before
 * OnPageSetup, or the controls show the flags as the constructor cleared them.
 */
#include "panes/options/ui/CCustomizeSetupPage.h"

#include "panes/options/ViewOptionsStore.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "panes/options/ui/PageControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

CCustomizeSetupPage::CCustomizeSetupPage(QWidget* parent)
    : CCustomizePage(QStringLiteral("Analyzer Setup"), QStringLiteral("Views"), 206,
                     QStringLiteral("Cuztomize the analyzer setup views"), true)
{
    // The base constructor takes no parent, so the page is attached here.
    setParent(parent);
    settings_.eventGrid = settings_.fieldSwapping = settings_.fieldTooltips = 0;
    auto* layout = new QVBoxLayout(this);
    eventGrid_ = optionsui::AddCheck(this, layout, tr("Show watermark &grid (PCI/PCI-X/VME only)"));
    fieldSwapping_ = optionsui::AddCheck(this, layout, tr("Allow &field column swapping by drag and drop (PCI/PCI-X/VME only)"));
    fieldTooltips_ = optionsui::AddCheck(this, layout, tr("Tooltip on field &headers"));
    const struct {
        const char* caption;
        const char* button;
        bool fixed;
        CFontPickerButton** out;
    } fonts[] = {{"Event Editor", "Fon&t...", true, &eventFont_},
                 {"Text Sequencer", "F&ont...", true, &seqTextFont_},
                 {"Diagram Sequencer", "Fo&nt...", false, &seqDiagramFont_}};
    // The table holds the addresses of the button members, so each pass fills one of them.
    // OnPageSetup and ApplyStep use all three without a null check.
    for (const auto& f : fonts) {
        QVBoxLayout* inner = nullptr;
        optionsui::AddGroup(this, layout, tr(f.caption), &inner);
        auto* grid = new QGridLayout;
        inner->addLayout(grid);
        *f.out = optionsui::AddFontRow(this, grid, 0, tr(f.button), f.fixed);
    }
    layout->addStretch();
}

void CCustomizeSetupPage::Initialize(int eventGrid, int fieldSwapping, int fieldTooltips, plat::SettingsStore* store,
                                     const std::string& key, std::function<void()> applier)
{
    // A fresh SetupOptions resets the fonts as well, since the arguments carry only the flags.
    settings_ = appbase::SetupOptions{};
    settings_.eventGrid = eventGrid;
    settings_.fieldSwapping = fieldSwapping;
    settings_.fieldTooltips = fieldTooltips;
    SetSection(store, key, std::move(applier));
    if (!HasSection())
        return;
    options::ReadSetupOptions(Store(), Key(), settings_);
    RunApplier();
}

void CCustomizeSetupPage::OnPageSetup()
{
    eventGrid_->setChecked(settings_.eventGrid != 0);
    fieldSwapping_->setChecked(settings_.fieldSwapping != 0);
    fieldTooltips_->setChecked(settings_.fieldTooltips != 0);
    eventFont_->SetFontWithSample(settings_.eventFont);
    seqTextFont_->SetFontWithSample(settings_.seqTextFont);
    seqDiagramFont_->SetFontWithSample(settings_.seqDiagramFont);
}

// Succeeds in every case, as no control here can hold an invalid value. The settings reach the
// windows but not the store.
bool CCustomizeSetupPage::ApplyStep()
{
    settings_.eventGrid = eventGrid_->isChecked() ? 1 : 0;
    settings_.fieldSwapping = fieldSwapping_->isChecked() ? 1 : 0;
    settings_.fieldTooltips = fieldTooltips_->isChecked() ? 1 : 0;
    settings_.eventFont = eventFont_->GetFontInfo();
    settings_.seqTextFont = seqTextFont_->GetFontInfo();
    settings_.seqDiagramFont = seqDiagramFont_->GetFontInfo();
    RunApplier();
    return true;
}

bool CCustomizeSetupPage::OnClosePage(bool ok)
{
    if (ok) {
        if (!ApplyStep())
            return false;
        if (HasSection())
            options::WriteSetupOptions(Store(), Key(), settings_);
        return true;
    }
    // An earlier Apply may already have changed the windows, so the applier must run again after
    // the reread. Without a section there is nothing to go back to and settings_ stays as it is.
    if (HasSection()) {
        settings_ = options::RereadSetupOptions(Store(), Key(), settings_);
        RunApplier();
    }
    return true;
}
