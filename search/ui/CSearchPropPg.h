#pragma once
// The field-pattern page of the search sheet: the pattern grid, the
// direction, start-from and wrap choices and the search buttons. The page
// owns no setup: its host (the main frame) gives the setup of the bound view,
// the title facts and runs the searches.

#include "search/SearchSheetRules.h"
#include "uikit/PropertyPage.h"

#include <functional>
#include <vector>

class CSearchGrid;
class CSearchSetup;
class QButtonGroup;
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
    // Runs a search of a kind (1 find, 2 hide, 3 show, 4 mark all).
    void Search(int kind);
    void SetDirection(int direction);
    int GetStartFrom() const;
    void SetStartFrom(int startFrom);
    bool OnKillActive() override;

    QPushButton* FindButton() const { return find_; }
    QPushButton* ShowButton() const { return show_; }
    QPushButton* HideButton() const { return hide_; }

signals:
    void TitleChanged(const QString& title);
    // A search ran while the sheet is not pinned.
    void CloseRequested();

public:
    bool pinned = true;

private:
    void StoreControls(CSearchSetup& setup) const;
    void UpdateLabels();
    void EnableControls(bool on);

    CSearchSheetHost host_;
    bool bound_ = true;
    std::string titleText_;
    CSearchGrid* grid_;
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
};
