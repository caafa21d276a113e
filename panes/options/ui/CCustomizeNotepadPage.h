/*
 * Declares a page that holds one font and one button to choose it, with the steps to load, show,
 * apply and close.
 */
#pragma once
// The options dialog's Notepad page: the font of the notepad views.

#include "appbase/OptionSettings.h"
#include "panes/options/ui/CCustomizePage.h"

class CFontPickerButton;

class CCustomizeNotepadPage : public CCustomizePage {
    Q_OBJECT
public:
    explicit CCustomizeNotepadPage(QWidget* parent = nullptr);

    void Initialize(plat::SettingsStore* store, const std::string& key, std::function<void()> applier);
    const appbase::FontInfo& GetFont() const { return font_; }

    void OnPageSetup() override;
    bool ApplyStep() override;
    bool OnClosePage(bool ok) override;

    CFontPickerButton* FontButton() const { return button_; }

private:
    // Has a value from construction on, so GetFont is usable before Initialize.
    appbase::FontInfo font_ = appbase::CourierFont();
    CFontPickerButton* button_;
};
