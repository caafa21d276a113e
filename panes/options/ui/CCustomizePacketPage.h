#pragma once
// The options dialog's PCI Express Packet View Colors page: a tree of the
// PCI Express model's groups and rows, and a text and a background colour
// picker for the selected row. Colours with the top bit set stand for the
// system's colours (window text, button face).

#include "appbase/OptionSettings.h"
#include "panes/options/ui/CCustomizePage.h"

class CColorPickerButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CCustomizePacketPage : public CCustomizePage {
    Q_OBJECT
public:
    explicit CCustomizePacketPage(QWidget* parent = nullptr);

    // The model's tree and per-row default colours; with a section the
    // stored colours are read and applied.
    void Initialize(const appbase::PacketOptions& defaults, plat::SettingsStore* store, const std::string& key,
                    std::function<void()> applier);
    const appbase::PacketOptions& GetSettings() const { return settings_; }

    void OnPageSetup() override;
    bool ApplyStep() override;
    bool OnClosePage(bool ok) override;

    QTreeWidget* Tree() const { return tree_; }
    CColorPickerButton* TextPicker() const { return textPicker_; }
    CColorPickerButton* BackPicker() const { return backPicker_; }
    QPushButton* DefaultColorsButton() const { return defaults_; }
    int SelectedRow() const { return selectedRow_; }
    // The colour a row's value shows as (system colours for negative values).
    std::uint32_t ShownTextColour(std::uint32_t colour) const;
    std::uint32_t ShownBackColour(std::uint32_t colour) const;

private:
    void PaintItem(QTreeWidgetItem* item, std::size_t row);
    void UpdatePickers();
    void OnDefaultColors();

    appbase::PacketOptions settings_;
    appbase::PacketOptions defaultColours_;
    int selectedRow_ = 0;
    QTreeWidget* tree_;
    CColorPickerButton* textPicker_;
    CColorPickerButton* backPicker_;
    QPushButton* defaults_;
};
