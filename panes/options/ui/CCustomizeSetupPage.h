#pragma once
// The options dialog's Analyzer Setup page: the event grids' watermark
// grid, field swapping and header tooltips, and the fonts of the event
// editor and of the text and diagram sequencer editors.

#include "appbase/OptionSettings.h"
#include "panes/options/ui/CCustomizePage.h"

class CFontPickerButton;
class QCheckBox;

class CCustomizeSetupPage : public CCustomizePage {
    Q_OBJECT
public:
    explicit CCustomizeSetupPage(QWidget* parent = nullptr);

    // Stores the flag defaults with the default fonts; with a section reads
    // the stored values and applies them.
    void Initialize(int eventGrid, int fieldSwapping, int fieldTooltips, plat::SettingsStore* store,
                    const std::string& key, std::function<void()> applier);
    const appbase::SetupOptions& GetSettings() const { return settings_; }

    void OnPageSetup() override;
    bool ApplyStep() override;
    bool OnClosePage(bool ok) override;

    QCheckBox* EventGridBox() const { return eventGrid_; }
    QCheckBox* FieldSwappingBox() const { return fieldSwapping_; }
    QCheckBox* FieldTooltipsBox() const { return fieldTooltips_; }
    CFontPickerButton* EventFontButton() const { return eventFont_; }
    CFontPickerButton* SeqTextFontButton() const { return seqTextFont_; }
    CFontPickerButton* SeqDiagramFontButton() const { return seqDiagramFont_; }

private:
    appbase::SetupOptions settings_;
    QCheckBox* eventGrid_;
    QCheckBox* fieldSwapping_;
    QCheckBox* fieldTooltips_;
    CFontPickerButton* eventFont_;
    CFontPickerButton* seqTextFont_;
    CFontPickerButton* seqDiagramFont_;
};
