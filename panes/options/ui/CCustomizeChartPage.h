#pragma once
// The options dialog's Statistic Chart page: the 16 data group colours, the
// four face colours (left, bottom, back wall, grid) and the chart font. A
// swatch's new colour reaches the settings at the next apply step.

#include "appbase/OptionSettings.h"
#include "panes/options/ui/CCustomizePage.h"

#include <array>

class CColorButton;
class CFontPickerButton;

class CCustomizeChartPage : public CCustomizePage {
    Q_OBJECT
public:
    explicit CCustomizeChartPage(QWidget* parent = nullptr);

    void Initialize(plat::SettingsStore* store, const std::string& key, std::function<void()> applier);
    const appbase::ChartOptions& GetSettings() const { return settings_; }

    void OnPageSetup() override;
    bool ApplyStep() override;
    bool OnClosePage(bool ok) override;

    // The swatch of colour 0 to 19 (16 "Left", 17 "Bottom", 18 "Back", 19 "Grid").
    CColorButton* Swatch(int index) const { return swatches_[static_cast<std::size_t>(index)]; }
    CFontPickerButton* FontButton() const { return font_; }

private:
    appbase::ChartOptions settings_;
    std::array<CColorButton*, 20> swatches_{};
    CFontPickerButton* font_;
};
