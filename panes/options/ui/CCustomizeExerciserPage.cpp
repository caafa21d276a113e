/*
 * Carries one record of three text colours and a font between the settings store, the page's
 * widgets and the applier. Initialize loads the record and announces it, OnPageSetup copies it
 * into the widgets, and ApplyStep copies the widgets back and runs the applier. Closing with OK is
 * an apply step followed by a write, so the store changes only then.
 */
#include "panes/options/ui/CCustomizeExerciserPage.h"

#include "panes/options/ViewOptionsStore.h"
#include "panes/options/ui/CColorButton.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "panes/options/ui/PageControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The order must match the captions in the constructor, because index i pairs a swatch with its
// field. The pointers lead into o, so they are valid only as long as that record.
std::array<std::uint32_t*, 3> Colours(appbase::ExerciserOptions& o) { return {&o.commands, &o.output, &o.error}; }

} // namespace

CCustomizeExerciserPage::CCustomizeExerciserPage(QWidget* parent)
    : CCustomizePage(QStringLiteral("Exerciser"), QStringLiteral("Views"), 309,
                     QStringLiteral("Cuztomize the exerciser views"), true)
{
    setParent(parent);
    auto* layout = new QVBoxLayout(this);
    auto* colours = new QGroupBox(tr("Text Colors"), this);
    auto* row = new QHBoxLayout(colours);
    const char* names[3] = {"&Commands", "&Output", "&Error"};
    for (std::size_t i = 0; i < 3; ++i) {
        // The captions show their mnemonic letter as plain text.
        swatches_[i] = new CColorButton(tr(names[i]).remove(QLatin1Char('&')), colours);
        row->addWidget(swatches_[i]);
    }
    layout->addWidget(colours);
    auto* fonts = new QGridLayout;
    layout->addLayout(fonts);
    font_ = optionsui::AddFontRow(this, fonts, 0, tr("Fo&nt..."), true);
    layout->addStretch();
}

void CCustomizeExerciserPage::Initialize(plat::SettingsStore* store, const std::string& key,
                                         std::function<void()> applier)
{
    // Start from a fresh record, so that a page without a section still holds defined values.
    settings_ = appbase::ExerciserOptions{};
    SetSection(store, key, std::move(applier));
    if (!HasSection())
        return;
    options::ReadExerciserOptions(Store(), Key(), settings_);
    RunApplier();
}

void CCustomizeExerciserPage::OnPageSetup()
{
    const auto colours = Colours(settings_);
    for (std::size_t i = 0; i < 3; ++i)
        swatches_[i]->SetColor(*colours[i]);
    font_->SetFontInfo(settings_.font);
}

bool CCustomizeExerciserPage::ApplyStep()
{
    const auto colours = Colours(settings_);
    for (std::size_t i = 0; i < 3; ++i)
        *colours[i] = swatches_[i]->GetColor();
    settings_.font = font_->GetFontInfo();
    RunApplier();
    return true;
}

bool CCustomizeExerciserPage::OnClosePage(bool ok)
{
    if (ok) {
        if (!ApplyStep())
            return false;
        if (HasSection())
            options::WriteExerciserOptions(Store(), Key(), settings_);
        return true;
    }
    // Earlier apply steps may already have changed settings_ and the views, so Cancel goes back to
    // the stored values and applies them again. Without a section there is nothing to go back to.
    if (HasSection()) {
        settings_ = options::RereadExerciserOptions(Store(), Key());
        RunApplier();
    }
    return true;
}
