#pragma once
// The field-pattern page of the search sheet: the pattern grid, the
// direction, start-from and wrap choices and the search buttons. The page
// owns no setup: its host (the main frame) gives the setup of the bound view,
// the title facts and runs the searches.

#include "search/SearchSheetRules.h"
#include "search/ui/CSearchPacketCtrl.h"
#include "uikit/PropertyPage.h"

#include <functional>
#include <vector>

class CSearchGrid;
class CSearchSetup;
class CSearchSetupList;
class QButtonGroup;
class QGroupBox;
class QMenu;
class QToolButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

struct CSearchSheetHost {
    // The setup of the bound view (created when missing); null without one.
    std::function<CSearchSetup*()> setup;
    // The bound view is a PCI Express link trace view.
    bool linkTrace = false;
    // Runs a search of a kind with the checked rows (the setup holds the
    // direction, start and wrap).
    std::function<void(int kind, const std::vector<bool>& checkedRows)> search;
    // The bound view is in its waveform view.
    std::function<bool()> waveform;
    // The frame's search setups (pattern files); null: Load and Save off.
    std::function<CSearchSetupList*()> setups;
};

class CSearchPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CSearchPropPg(CSearchSheetHost host, QWidget* parent = nullptr);

    // A new host (another bound view); Bind follows.
    void SetHost(CSearchSheetHost host) { host_ = std::move(host); }
    // Binds to the host's view anew (after the bound view changed or closed).
    void Bind();
    // Unbinds: the host has no view any more.
    void Unbind();
    bool IsBound() const { return bound_; }
    const std::string& TitleText() const { return titleText_; }
    CSearchGrid* Grid() const { return grid_; }
    // The packet editor that takes the grid's place for a link trace.
    CSearchPacketCtrl* PacketEditor() const { return packets_; }
    // The packet editor's display options (the defaults until set); applied
    // at once, at every bind and again whenever the editor gains a row or
    // a field.
    void SetPacketDisplayOptions(const CSearchPacketCtrl::DisplayOptions& options);
    // Runs a search of a kind (1 find, 2 hide, 3 show, 4 mark all).
    void Search(int kind);
    void SetDirection(int direction);
    int GetStartFrom() const;
    void SetStartFrom(int startFrom);
    bool OnKillActive() override;
    void OnSetActive() override;
    bool IsUpSelected() const;
    bool GetWrap() const;
    void SetWrap(bool wrap);

    QPushButton* FindButton() const { return find_; }
    QPushButton* ShowButton() const { return show_; }
    QPushButton* HideButton() const { return hide_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* SaveButton() const { return save_; }
    QToolButton* PinButton() const { return pin_; }
    QGroupBox* StreamDirectionGroup() const { return stream_; }

    // The pin keeps the sheet open after a search; pinned at start.
    bool IsPinned() const;
    void SetPinned(bool pinned);

    // Pattern files. The buttons run the file dialog, then these. Load
    // reads the file into the frame's setups and rebinds; Save asks "all
    // or current" when the frame holds more than one setup. False when
    // the file could not be read or written, or the question was cancelled.
    bool LoadPatternFile(const std::string& path);
    bool SavePatternFile(const std::string& path);
    // The file dialog's request ("Load Search Pattern" / "Save Search Pattern").
    static bool PromptForPatternFile(std::string& path, bool open, QWidget* parent);

    // The popup menu of an area (0 cell, 1 event heading, 2 field heading,
    // 3 corner) with its items enabled by the area; the caller owns it.
    QMenu* MakePopupMenu(int area);
    int GetPopupArea() const { return popupArea_; }
    // Runs one of the forwarded commands on the grid; false for others.
    bool OnCommand(unsigned id);

signals:
    void TitleChanged(const QString& title);
    // A search ran while the sheet is not pinned.
    void CloseRequested();
    // A pattern file was read: the sheet's other pages rebind.
    void PatternFileLoaded();
    void Activated();

private:
    void ShowPopupMenu(const QPoint& point, int area);
    void StoreControls(CSearchSetup& setup) const;
    void UpdateLabels();
    void EnableControls(bool on);

    CSearchSheetHost host_;
    bool bound_ = true;
    std::string titleText_;
    CSearchGrid* grid_;
    CSearchPacketCtrl* packets_;
    CSearchPacketCtrl::DisplayOptions packetOptions_;
    QRadioButton* up_;
    QRadioButton* down_;
    QButtonGroup* start_;
    QCheckBox* wrap_;
    QPushButton* find_;
    QPushButton* mark_;
    QPushButton* show_;
    QPushButton* hide_;
    QPushButton* reset_;
    QPushButton* close_;
    QPushButton* load_;
    QPushButton* save_;
    QToolButton* pin_;
    QGroupBox* stream_;
    int popupArea_ = 0;
};
