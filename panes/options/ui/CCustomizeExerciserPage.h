#pragma once
// The options dialog's Exerciser page: the font and the three text colours
// (commands, output, error) of the exerciser output windows; the font also
// serves the bus devices pane.

#include "appbase/OptionSettings.h"
#include "panes/options/ui/CCustomizePage.h"

#include <array>

class CColorButton;
class CFontPickerButton;

class CCustomizeExerciserPage : public CCustomizePage {
    Q_OBJECT
public:
    explicit CCustomizeExerciserPage(QWidget* parent = nullptr);

    void Initialize(plat::SettingsStore* store, const std::string& key, std::function<void()> applier);
    const appbase::ExerciserOptions& GetSettings() const { return settings_; }

    void OnPageSetup() override;
    bool ApplyStep() override;
    bool OnClosePage(bool ok) override;

    // 0 commands, 1 output, 2 error.
    CColorButton* Swatch(int index) const { return swatches_[static_cast<std::size_t>(index)]; }
    CFontPickerButton* FontButton() const { return font_; }

private:
    appbase::ExerciserOptions settings_;
    std::array<CColorButton*, 3> swatches_{};
    CFontPickerButton* font_;
};
