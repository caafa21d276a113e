#pragma once
// The options dialog's Protocol Checker page: whether the protocol checker
// views show detailed descriptions (also as a tooltip) and their font.

#include "appbase/OptionSettings.h"
#include "panes/options/ui/CCustomizePage.h"

class CFontPickerButton;
class QCheckBox;

class CCustomizeBatPage : public CCustomizePage {
    Q_OBJECT
public:
    explicit CCustomizeBatPage(QWidget* parent = nullptr);

    void Initialize(int showDetails, int tooltipDetails, plat::SettingsStore* store, const std::string& key,
                    std::function<void()> applier);
    const appbase::BatOptions& GetSettings() const { return settings_; }

    void OnPageSetup() override;
    bool ApplyStep() override;
    bool OnClosePage(bool ok) override;

    QCheckBox* ShowDetailsBox() const { return showDetails_; }
    QCheckBox* TooltipDetailsBox() const { return tooltipDetails_; }
    CFontPickerButton* FontButton() const { return font_; }

private:
    appbase::BatOptions settings_;
    QCheckBox* showDetails_;
    QCheckBox* tooltipDetails_;
    CFontPickerButton* font_;
};
