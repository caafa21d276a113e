#pragma once
// The one view of a protocol checker setup: the checks of its bus as a
// grouped grid (a column per group), a classic grid (every check flowed
// into as many columns as fit; not on PCI Express) or a tree, with a
// details pane for the current check's description. Every change of the
// selection goes to the instrument at once as the check selection (405);
// Clear sends the checker's clear (407).

#include "uikit/View.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QPagedPaintDevice;
class QPrinter;
class QTreeWidgetItem;
struct ProtocolRuleRecord;

namespace grid { class CBATtree; }

namespace pchk {

class CBATgrid;
class CBatDocument;

class CBatView : public uikit::View {
    Q_OBJECT
public:
    enum ViewMode : std::uint32_t { kGrouped = 0, kClassic = 1, kTree = 2 };
    static constexpr int kDetailsHeight = 74;

    explicit CBatView(uikit::Document* document, QWidget* parent = nullptr);
    ~CBatView() override;

    // Fails (false) for a document of none of the checker's buses.
    static bool CanShow(const uikit::Document* document);

    void OnInitialUpdate() override;
    void OnUpdate() override;

    CBatDocument* GetBatDocument() const;
    std::uint32_t GetViewMode() const { return viewMode_; }
    void SetViewMode(std::uint32_t mode);
    // The customize page's font, details and tooltip switches.
    void ApplyCustomizeSettings(bool redraw);

    // The presentations, for the owner's commands and the tests.
    CBATgrid* GroupedGrid() const { return grouped_; }
    CBATgrid* ClassicGrid() const { return classic_; }
    grid::CBATtree* Tree() const { return tree_; }
    QLabel* DetailsPane() const { return details_; }
    int CheckCount() const { return checkCount_; }

    // Prints the visible presentation: the grids through the kit grid's
    // pages, the tree as a picture cut into pages. Returns the pages printed.
    int Print(QPagedPaintDevice& device);
    std::string PrintHeading() const;
    // Tests answer the print dialog (false: cancelled).
    using PrintDialogResponder = std::function<bool(QPrinter&)>;
    static void SetPrintDialogResponder(PrintDialogResponder responder);

    // A check's help topic: the program shows it with the help of the bus
    // (1 PCI-X, 2 VME, 4 PCI Express, 0 otherwise) and says whether it had a
    // page for it. The program installs one; {} removes it.
    using HelpTopicViewer = std::function<bool(int topic, int helpBus)>;
    static void SetHelpTopicViewer(HelpTopicViewer viewer);
    // The help bus of a document's bus mode.
    static int HelpBusOf(int busMode);

    void SelectAll(bool enable);
    void SendClear();
    // "Details...": the current check's texts in a message box, or with
    // ShowDetails on its help topic.
    void ShowDetails();
    // Context help (34087, and the help key over a check): the current
    // check's help topic; without a page for it, its texts in the box.
    void ShowHelpTopic();
    // The help key goes to the current check's topic; without a check, on
    // to the program's help.
    bool OnCmdMsg(res::Id id) override;
    void ShowContextMenu(const QPoint& globalPos);

protected:
    // With the tooltip switch off, the tree's tooltips are not shown.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RegisterCommands();
    void OnFilePrint();
    int PrintTree(QPagedPaintDevice& device);
    void FillTree();
    void FillGroupedGrid();
    void RebuildClassicGrid();
    void FillClassicColumns(int columns);
    void LayOut();
    void UpdateFromDocument();
    void UpdateGrid(CBATgrid* grid, bool classic);
    void OnGridNotify(int col, int row, unsigned flags, int image);
    void OnTreeNotify(QTreeWidgetItem* item, unsigned mask, unsigned stateWord);
    void KeepMask(const ProtocolRuleRecord* node, int state0, int state1);
    void EndOfAction();
    void SendSelection();
    const ProtocolRuleRecord* CurrentCheck() const;
    QWidget* VisibleControl() const;

    const ProtocolRuleRecord* tree0_ = nullptr;   // the bus's rule tree
    bool pciExpress_ = false;
    std::uint32_t viewMode_ = kGrouped;
    int checkCount_ = 0;
    int classicColumns_ = 0;
    bool pendingChange_ = false;
    bool sendEnabled_ = true;
    bool updating_ = false;
    bool showDetails_ = true;
    bool treeTips_ = true;   // the tooltip switch, for the tree (the grids keep their own)
    bool initialised_ = false;
    std::vector<const ProtocolRuleRecord*> classicChecks_;
    grid::CBATtree* tree_ = nullptr;
    CBATgrid* grouped_ = nullptr;
    CBATgrid* classic_ = nullptr;
    QLabel* details_ = nullptr;
    QPointer<QMenu> contextMenu_;
};

} // namespace pchk
