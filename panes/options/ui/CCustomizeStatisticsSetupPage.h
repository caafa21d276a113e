/*
 * Declares a page whose settings live in one member, handed out by reference through GetSettings,
 * while the controls hold edits until ApplyStep collects them.
 */
#pragma once
// The options dialog's Statistics Setup page: the grid options and the font
// of the statistics setup views.

#include "appbase/OptionSettings.h"
#include "panes/options/ui/CCustomizePage.h"

class CFontPickerButton;
class QCheckBox;

class CCustomizeStatisticsSetupPage : public CCustomizePage {
    Q_OBJECT
public:
    explicit CCustomizeStatisticsSetupPage(QWidget* parent = nullptr);

    // The three integers are flags, 0 for off; the font has no argument and starts from its
    // default.
    void Initialize(int grid, int fieldSwapping, int fieldTooltips, plat::SettingsStore* store, const std::string& key,
                    std::function<void()> applier);
    const appbase::StatisticsSetupOptions& GetSettings() const { return settings_; }

    void OnPageSetup() override;
    bool ApplyStep() override;
    bool OnClosePage(bool ok) override;

    QCheckBox* GridBox() const { return grid_; }
    CFontPickerButton* FontButton() const { return font_; }

private:
    appbase::StatisticsSetupOptions settings_;
    // Created in the constructor with the page as parent.
    QCheckBox* grid_;
    QCheckBox* fieldSwapping_;
    QCheckBox* fieldTooltips_;
    CFontPickerButton* font_;
};
