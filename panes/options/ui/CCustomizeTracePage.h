#pragma once
// The options dialog's Analyzer Trace page: field swapping, scrolling and
// tooltips of the trace views, their twelve colours (a combo box of entries
// and a colour picker) and the fonts of the lists and of the waveform bus
// ladder. Its settings stay in memory for the whole run; the frame reads
// them through GetSettings and the page pushes every change out through
// its applier (the frame's ApplyTraceSettings).

#include "appbase/FrameServices.h"
#include "panes/options/ui/CCustomizePage.h"

#include <functional>
#include <string>

namespace plat { class SettingsStore; }

class CColorPickerButton;
class CFontPickerButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CCustomizeTracePage : public CCustomizePage {
    Q_OBJECT
public:
    explicit CCustomizeTracePage(QWidget* parent = nullptr);

    // Stores the defaults (fonts "Courier" 10 point) and the section; with a
    // section, reads the stored values and applies them.
    void Initialize(const appbase::TraceOptions& defaults, plat::SettingsStore* store, const std::string& key,
                    std::function<void()> applier);
    const appbase::TraceOptions& GetSettings() const { return settings_; }

    void OnPageSetup() override;
    bool ApplyStep() override;
    bool OnClosePage(bool ok) override;

    // Controls, for the dialog's users and tests.
    QCheckBox* ScrollTrackingBox() const { return scrollTracking_; }
    QCheckBox* FieldSwappingBox() const { return fieldSwapping_; }
    QCheckBox* TooltipDataBox() const { return tooltipData_; }
    QCheckBox* TooltipBookMarkBox() const { return tooltipBookMark_; }
    QCheckBox* TooltipTraceFieldBox() const { return tooltipTraceField_; }
    QButtonGroup* BallisticGroup() const { return ballistic_; }
    QButtonGroup* KeyboardGroup() const { return keyboard_; }
    QLineEdit* DoublingKeysEdit() const { return doublingKeys_; }
    QComboBox* ColourCombo() const { return colourCombo_; }
    CColorPickerButton* ColourPicker() const { return picker_; }
    CFontPickerButton* FontButton() const { return fontButton_; }
    CFontPickerButton* LadderFontButton() const { return ladderButton_; }

private:
    bool ReadControls();
    void OnColourEntry(int entry);
    void OnColourChosen();

    appbase::TraceOptions settings_;
    plat::SettingsStore* store_ = nullptr;
    std::string key_;
    std::function<void()> applier_;

    QCheckBox* scrollTracking_;
    QCheckBox* fieldSwapping_;
    QButtonGroup* ballistic_;
    QCheckBox* tooltipData_;
    QCheckBox* tooltipBookMark_;
    QCheckBox* tooltipTraceField_;
    QButtonGroup* keyboard_;
    QLineEdit* doublingKeys_;
    QComboBox* colourCombo_;
    CColorPickerButton* picker_;
    CFontPickerButton* fontButton_;
    QLabel* fontSample_;
    CFontPickerButton* ladderButton_;
    QLabel* ladderSample_;
};
