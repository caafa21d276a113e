#pragma once
// The chart definitions page, the bottom pane of a statistics setup tab: on
// the left the sub-setup's statistics counting mask (the GNT line on PCI, the
// requester ID on PCI-X and PCI Express, bus levels and an address range on
// VME, the link direction on PCI Express), on the right the chart grid
// "Charts to View". Charts are inserted, renamed, deleted and customized
// from its popup menu and the grid. Every change goes to the sub-setup at
// once and marks the document modified, except the Show boxes and Select
// All / None.

#include "uikit/CommandTarget.h"

#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CStatisticsChartDefinition;
class CStatisticsControlGrid;
class CStatisticsSetupDoc;
class CStatisticsSetupInterface;
class CStatisticsSetupView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPagedPaintDevice;
class QPrinter;
class QRadioButton;
class QScrollArea;
namespace uikit { class GridEllipsisType; }

class CStatisticsControlView : public QWidget, public uikit::CommandTarget {
    Q_OBJECT
public:
    static constexpr unsigned kCmdSelectAll = 34164;
    static constexpr unsigned kCmdSelectNone = 34165;
    static constexpr unsigned kCmdInsertChart = 34158;
    static constexpr unsigned kCmdRenameChart = 34160;
    static constexpr unsigned kCmdDeleteChart = 34159;
    static constexpr unsigned kCmdOptions = 34079;
    static constexpr unsigned kCmdCustomize = 34138;

    CStatisticsControlView(CStatisticsSetupDoc* doc, QWidget* parent = nullptr);
    ~CStatisticsControlView() override;

    void SetSubSetupIndex(int index) { sub_ = index; }
    int GetSubSetupIndex() const { return sub_; }
    // Reads the mask into the controls, builds the grid, normalises the
    // stored flags; once.
    void OnInitialUpdate();
    bool IsInitialised() const { return initialised_; }
    // The Statistics Setup page's font and grid lines; relayout fits the
    // columns again.
    void ApplyGridSettings(bool relayout);
    void FillGrid();

    // The sub-setup's charts; null past them.
    CStatisticsChartDefinition* GetChart(int row) const;
    int GetChartCount() const;
    int GetBuiltInChartCount() const;

    void OnSelectAll();
    void OnSelectNone();
    bool OnInsertChart();
    bool OnRenameChart();
    bool OnDeleteChart();
    // The grid's notifications.
    void SetShowFlag(int row, bool on);
    void RenameInPlace(int row, const std::string& name);
    // The customize chart dialog on a copy of the chart of row; true after OK.
    bool CustomizeChart(int row);

    void ShowPopupMenu(const QPoint& point);
    using MenuHook = std::function<void(QMenu& menu)>;
    static void SetMenuHook(MenuHook hook);

    // Printing: the header " : Chart Definitions" after the document's path
    // (or title), the footer "- %d -"; the pages printed.
    std::string PrintHeading() const;
    int Print(QPagedPaintDevice& device);
    bool IsPrinting() const { return printing_; }

    // The controls (some hidden by bus).
    CStatisticsControlGrid* GetGrid() const { return grid_; }
    QRadioButton* GntButton(int n) const { return gnt_[static_cast<std::size_t>(n)]; }
    QCheckBox* LevelBox(int n) const { return levels_[static_cast<std::size_t>(n)]; }
    QRadioButton* DirectionButton(int n) const { return direction_[static_cast<std::size_t>(n)]; }
    QLineEdit* RequesterEdit() const { return requester_; }
    QLineEdit* AddressEdit() const { return address_; }
    QCheckBox* WideBox() const { return wide_; }
    QGroupBox* AddressGroup() const { return addressGroup_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The mask handlers (also reached through the controls' signals).
    void OnAddressChanged();
    void OnWideClicked();
    void OnRequesterChanged();
    void OnGntClicked();
    void OnLevelClicked();
    void OnDirectionClicked();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MarkModified();
    void FitColumns();
    CStatisticsSetupView* FindSetupView() const;
    void LayOut();

    CStatisticsSetupDoc* doc_;
    CStatisticsSetupInterface* setup_ = nullptr;
    int sub_ = 0;
    int bus_ = 0;
    bool initialised_ = false;
    bool printing_ = false;
    // Insert Chart's remembered choices.
    bool insertAfter_ = true;
    bool insertDefault_ = true;

    QGroupBox* maskGroup_;
    QScrollArea* maskScroll_;
    QGroupBox* gntGroup_;
    QGroupBox* requesterGroup_;
    QGroupBox* levelGroup_;
    QGroupBox* addressGroup_;
    QGroupBox* directionGroup_;
    std::array<QRadioButton*, 4> gnt_{};
    std::array<QCheckBox*, 4> levels_{};
    std::array<QRadioButton*, 3> direction_{};
    QLineEdit* requester_;
    QLineEdit* address_;
    QCheckBox* wide_;
    QLabel* chartsLabel_;
    CStatisticsControlGrid* grid_;
    std::unique_ptr<uikit::GridEllipsisType> ellipsis_;
};
