/*
 * Moves a single font between the store, the font button and the applier. The button's choice
 * enters font_ only in ApplyStep, which OK also uses before writing to the store.
 */
#include "panes/options/ui/CCustomizeNotepadPage.h"

#include "panes/options/ViewOptionsStore.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "panes/options/ui/PageControls.h"

#include <QGridLayout>
#include <QVBoxLayout>

CCustomizeNotepadPage::CCustomizeNotepadPage(QWidget* parent)
    : CCustomizePage(QStringLiteral("Notepad"), QStringLiteral("Views"), 321, QString(), true)
{
    setParent(parent);
    auto* layout = new QVBoxLayout(this);
    auto* fonts = new QGridLayout;
    layout->addLayout(fonts);
    button_ = optionsui::AddFontRow(this, fonts, 0, tr("&Font..."), true);
    layout->addStretch();
}

void CCustomizeNotepadPage::Initialize(plat::SettingsStore* store, const std::string& key,
                                       std::function<void()> applier)
{
    // Set before the section is looked at, so the page has a font to show even when nothing can be
    // read.
    font_ = appbase::CourierFont();
    SetSection(store, key, std::move(applier));
    if (!HasSection())
        return;
    options::ReadNotepadFont(Store(), Key(), font_);
    RunApplier();
}

void CCustomizeNotepadPage::OnPageSetup()
{
    button_->SetFontWithSample(font_);
}

bool CCustomizeNotepadPage::ApplyStep()
{
    font_ = button_->GetFontInfo();
    RunApplier();
    return true;
}

bool CCustomizeNotepadPage::OnClosePage(bool ok)
{
    if (ok) {
        if (!ApplyStep())
            return false;
        if (HasSection())
            options::WriteNotepadFont(Store(), Key(), font_);
        return true;
    }
    // An earlier apply step may have changed the views, so the stored font is read and applied
    // again.
    if (HasSection()) {
        font_ = options::RereadNotepadFont(Store(), Key());
        RunApplier();
    }
    return true;
}
