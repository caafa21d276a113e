/*
 * Edits the chart colours and font, holding them in settings_ between the store and the controls.
 * Swatches and settings_.colors share one index, which is also the number in the stored value
 * name, so their order links the page to saved settings. A changed swatch reaches settings_ only
 * in ApplyStep, which closing with OK runs before saving.
 */
#include "panes/options/ui/CCustomizeChartPage.h"

#include "panes/options/ViewOptionsStore.h"
#include "panes/options/ui/CColorButton.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "panes/options/ui/PageControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

CCustomizeChartPage::CCustomizeChartPage(QWidget* parent)
    : CCustomizePage(QStringLiteral("Statistic Chart"), QStringLiteral("Views"), 290,
                     QStringLiteral("Customize the statistics chart views"), true)
{
    setParent(parent);
    auto* layout = new QVBoxLayout(this);
    auto* data = new QGroupBox(tr("Data Group Colors"), this);
    auto* dataGrid = new QGridLayout(data);
    // Data groups take indexes 0 to 15 in two rows of eight. Index 9 lands in row 1, column 1 with
    // the caption 10, as captions count from 1.
    for (int i = 0; i < 16; ++i) {
        swatches_[static_cast<std::size_t>(i)] = new CColorButton(QString::number(i + 1), data);
        dataGrid->addWidget(swatches_[static_cast<std::size_t>(i)], i / 8, i % 8);
    }
    layout->addWidget(data);
    auto* faces = new QGroupBox(tr("Chart Face Colors"), this);
    auto* faceGrid = new QGridLayout(faces);
    const char* faceNames[4] = {"Left", "Bottom", "Back", "Grid"};
    // The faces continue at 16, so "Left" is colour 16 and "Grid" is 19.
    for (int i = 0; i < 4; ++i) {
        swatches_[static_cast<std::size_t>(16 + i)] = new CColorButton(tr(faceNames[i]), faces);
        faceGrid->addWidget(swatches_[static_cast<std::size_t>(16 + i)], 0, i);
    }
    layout->addWidget(faces);
    auto* fonts = new QGridLayout;
    layout->addLayout(fonts);
    // Scalable fonts of any size.
    font_ = optionsui::AddFontRow(this, fonts, 0, tr("&Font..."), false, true);
    layout->addStretch();
}

void CCustomizeChartPage::Initialize(plat::SettingsStore* store, const std::string& key,
                                     std::function<void()> applier)
{
    // Everything returns to its constructed value first, so colours missing from the store do not
    // linger from an earlier call.
    settings_ = appbase::ChartOptions{};
    SetSection(store, key, std::move(applier));
    if (!HasSection())
        return;
    options::ReadChartOptions(Store(), Key(), settings_);
    RunApplier();
}

void CCustomizeChartPage::OnPageSetup()
{
    // SetColor emits no colorChosen, so filling the page does not look like a user's choice.
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        swatches_[i]->SetColor(settings_.colors[i]);
    font_->SetFontInfo(settings_.font);
}

bool CCustomizeChartPage::ApplyStep()
{
    for (std::size_t i = 0; i < swatches_.size(); ++i)
        settings_.colors[i] = swatches_[i]->GetColor();
    settings_.font = font_->GetFontInfo();
    RunApplier();
    return true;
}

bool CCustomizeChartPage::OnClosePage(bool ok)
{
    if (ok) {
        if (!ApplyStep())
            return false;
        if (HasSection())
            options::WriteChartOptions(Store(), Key(), settings_);
        return true;
    }
    if (HasSection()) {
        // Unlike a page with flags, nothing in memory is kept: colours and font come from the
        // store or their constructed values.
        settings_ = options::RereadChartOptions(Store(), Key());
        RunApplier();
    }
    return true;
}
