#pragma once
// The options dialog's Miscellaneous page: menu bar layout, window list and
// recent file list sizes, full-screen mode, dialog tooltips and error beeps.
// It offers no "Apply": OK checks the two counts, applies and stores; Cancel
// does nothing.

#include "panes/options/MiscOptionsStore.h"
#include "panes/options/ui/CCustomizePage.h"

#include <functional>

class QCheckBox;
class QLineEdit;

class CCustomizeMiscPage : public CCustomizePage {
    Q_OBJECT
public:
    using Applier = std::function<void(const options::MiscOptions&)>;
    explicit CCustomizeMiscPage(QWidget* parent = nullptr);

    // Stores the defaults and the section; with a section, reads the stored
    // values and applies them.
    void Initialize(const options::MiscOptions& defaults, plat::SettingsStore* store, const std::string& key,
                    Applier applier);
    const options::MiscOptions& GetSettings() const { return settings_; }

    void OnPageSetup() override;
    bool OnClosePage(bool ok) override;

    QLineEdit* RecentFilesEdit() const { return recentFiles_; }
    QLineEdit* RecentWindowsEdit() const { return recentWindows_; }
    QCheckBox* MenuTakeEntireRowBox() const { return menuRow_; }
    QCheckBox* HideMenuBox() const { return hideMenu_; }
    QCheckBox* EscKeyBox() const { return escKey_; }
    QCheckBox* DialogToolTipsBox() const { return toolTips_; }

private:
    options::MiscOptions settings_;
    QCheckBox* menuRow_;
    QLineEdit* recentWindows_;
    QLineEdit* recentFiles_;
    QCheckBox* hideMenu_;
    QCheckBox* hideTaskbar_;
    QCheckBox* hideMti_;
    QCheckBox* escKey_;
    QCheckBox* toolTips_;
    QCheckBox* beepChar_;
    QCheckBox* beepSelection_;
};
