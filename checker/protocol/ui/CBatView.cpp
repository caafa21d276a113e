/*
 * Shows one tree of protocol rules in three ways, as a grid with a column per group, as a plain
 * grid of checks and as a tree, with one control visible at a time. The document's setup holds the
 * truth: UpdateFromDocument copies it into the visible control, and notifications from the
 * controls go through KeepMask back into the setup. The end of a user action marks the document
 * modified if needed and sends the whole selection to the device. updating_ blocks the way back
 * while the controls are being filled, and sendEnabled_ gathers many cell changes into one
 * message. The controls exist only after OnInitialUpdate, so most methods test initialised_ first.
 */
#include "checker/protocol/ui/CBatView.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "checker/protocol/BatCheckStates.h"
#include "checker/protocol/BatCheckTree.h"
#include "checker/protocol/BatLayoutRules.h"
#include "checker/protocol/ui/BatPictures.h"
#include "checker/protocol/ui/CBATOptionsPropSheet.h"
#include "checker/protocol/ui/CBATgrid.h"
#include "checker/protocol/ui/CBatDocument.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "grid/ui/CBATtree.h"
#include "model/ProtocolRuleRecord.h"
#include "resources/MenuResources.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "uikit/GridPrint.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"

#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QMenu>
#include <QResizeEvent>
#include <QHeaderView>
#include <QToolTip>
#include <QTreeWidgetItem>

#include <algorithm>

namespace pchk {

namespace {

// Item data role under which FillTree stores the address of an item's rule record.
constexpr int kNodeRole = Qt::UserRole + 0x7200;

// Gives null for a null item and for an item that carries no record, so callers need a single
// test.
const ProtocolRuleRecord* NodeOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kNodeRole).value<const ProtocolRuleRecord*>() : nullptr;
}

QString Latin1(const char* text) { return QString::fromLatin1(text ? text : ""); }

// One responder shared by all views, created on first use. While it is empty, printing asks with
// the normal dialog.
CBatView::PrintDialogResponder& PrintResponder()
{
    static CBatView::PrintDialogResponder responder;
    return responder;
}

CBatView::HelpTopicViewer& HelpViewer()
{
    static CBatView::HelpTopicViewer viewer;
    return viewer;
}

} // namespace

CBatView::CBatView(uikit::Document* document, QWidget* parent) : uikit::View(document, parent)
{
    RegisterCommands();
}

CBatView::~CBatView() = default;

// Tells whether OnInitialUpdate could build controls for the document: it must be a checker
// document with a known bus, since the rule tree is chosen by bus mode.
bool CBatView::CanShow(const uikit::Document* document)
{
    const auto* doc = dynamic_cast<const CBatDocument*>(document);
    return doc && IsKnownBusMode(doc->Setup().GetBusMode());
}

CBatDocument* CBatView::GetBatDocument() const { return dynamic_cast<CBatDocument*>(GetDocument()); }

// Runs in the constructor, before any control exists. The handlers are therefore lambdas that look
// at the view's state when called, not when registered.
void CBatView::RegisterCommands()
{
    OnCommand(res::ID_BAT_GROUPED, [this] { SetViewMode(kGrouped); });
    OnCommand(res::ID_BAT_CLASSIC, [this] { SetViewMode(kClassic); });
    OnCommand(res::ID_BAT_TREE, [this] { SetViewMode(kTree); });
    CommandTarget::OnUpdate(res::ID_BAT_GROUPED, [this](uikit::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(viewMode_ == kGrouped);
    });
    CommandTarget::OnUpdate(res::ID_BAT_CLASSIC, [this](uikit::CmdUI& ui) {
        // The classic grid shows a single direction, so it is not offered on PCI Express.
        // SetViewMode refuses it as well.
        ui.Enable(!pciExpress_);
        ui.SetCheck(viewMode_ == kClassic);
    });
    CommandTarget::OnUpdate(res::ID_BAT_TREE, [this](uikit::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(viewMode_ == kTree);
    });
    OnCommand(res::ID_EDIT_SELECT_ALL, [this] { SelectAll(true); });
    OnCommand(res::ID_EDIT_SELECT_NONE, [this] { SelectAll(false); });
    OnCommand(res::ID_EDIT_CLEAR, [this] { SendClear(); });
    for (res::Id id : {res::ID_EDIT_SELECT_ALL, res::ID_EDIT_SELECT_NONE, res::ID_EDIT_CLEAR})
        CommandTarget::OnUpdate(id, [](uikit::CmdUI& ui) { ui.Enable(true); });
    OnCommand(res::ID_BAT_DETAILS, [this] { ShowDetails(); });
    CommandTarget::OnUpdate(res::ID_BAT_DETAILS, [this](uikit::CmdUI& ui) { ui.Enable(CurrentCheck() != nullptr); });
    OnCommand(res::ID_BAT_HELP, [this] { ShowHelpTopic(); });
    CommandTarget::OnUpdate(res::ID_BAT_HELP, [this](uikit::CmdUI& ui) { ui.Enable(CurrentCheck() != nullptr); });
    OnCommand(res::ID_TOOLS_OPTIONS, [this] {
        if (CBatDocument* doc = GetBatDocument()) CBATOptionsPropSheet::Run(*doc, this);
    });
    CommandTarget::OnUpdate(res::ID_TOOLS_OPTIONS, [](uikit::CmdUI& ui) { ui.Enable(true); });
    OnCommand(res::ID_FILE_PRINT, [this] { OnFilePrint(); });
    CommandTarget::OnUpdate(res::ID_FILE_PRINT, [this](uikit::CmdUI& ui) { ui.Enable(initialised_); });
    OnCommand(res::ID_BAT_CUSTOMIZE, [] { appbase::FrameServices().ShowCustomizePage(4); });
    CommandTarget::OnUpdate(res::ID_BAT_CUSTOMIZE, [](uikit::CmdUI& ui) { ui.Enable(true); });
}

void CBatView::OnInitialUpdate()
{
    CBatDocument* doc = GetBatDocument();
    if (!doc || initialised_) return;
    // Raised before the controls are made because ApplyCustomizeSettings, LayOut and SetViewMode,
    // used further down, do nothing without it. It also keeps a second call from building
    // everything twice.
    initialised_ = true;
    const int busMode = doc->Setup().GetBusMode();
    pciExpress_ = busMode == kBusPcie;
    tree0_ = RuleTreeOfBusMode(busMode, appbase::FrameServices().AreDebugCommandsEnabled());

    tree_ = new grid::CBATtree(this);
    tree_->viewport()->installEventFilter(this);
    tree_->setObjectName(QStringLiteral("ProtocolCheckerTree"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->SetImageMode(pciExpress_ ? 1 : 0);
    // The tree shows the checks' lamps (arrow pairs on PCI Express), as the grids do.
    tree_->SetStatePictures([pcie = pciExpress_](int state0, int state1) { return StatePairPicture(pcie, state0, state1); });
    tree_->hide();
    grouped_ = new CBATgrid(pciExpress_, this);
    grouped_->setObjectName(QStringLiteral("ProtocolCheckerGroupedGrid"));
    grouped_->hide();
    // The classic grid always works with one direction and plain lamps, whatever the bus.
    classic_ = new CBATgrid(false, this);
    classic_->setObjectName(QStringLiteral("ProtocolCheckerClassicGrid"));
    classic_->SetTH_NumberRows(0);
    classic_->hide();
    details_ = new QLabel(this);
    details_->setObjectName(QStringLiteral("ProtocolCheckerDetails"));
    details_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    details_->setWordWrap(true);
    details_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    details_->setMargin(4);
    details_->hide();
    grouped_->SetDetailsWindow(details_);
    classic_->SetDetailsWindow(details_);

    connect(grouped_, &CBATgrid::checkNotify, this, &CBatView::OnGridNotify);
    connect(classic_, &CBATgrid::checkNotify, this, &CBatView::OnGridNotify);
    connect(grouped_, &CBATgrid::contextMenuAt, this, &CBatView::ShowContextMenu);
    connect(classic_, &CBATgrid::contextMenuAt, this, &CBatView::ShowContextMenu);
    connect(tree_, &grid::CBATtree::checkStateNotify, this, &CBatView::OnTreeNotify);
    // Connected before FillTree, whose choice of a current item then fills the details label. The
    // label must exist by this point.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const ProtocolRuleRecord* node = NodeOf(item);
        details_->setText(node ? QString::fromLatin1(FullDescription(*node).c_str()) : QString());
    });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowContextMenu(tree_->viewport()->mapToGlobal(p)); });

    FillTree();
    // The flat list is kept because RebuildClassicGrid lays the same checks out again for every
    // new width.
    classicChecks_ = ClassicChecks(tree0_);
    checkCount_ = static_cast<int>(classicChecks_.size());
    FillGroupedGrid();
    ApplyCustomizeSettings(false);
    // A mode read from the file wins over the view's own. The classic mode is replaced by the
    // grouped one on PCI Express, since SetViewMode would refuse it and leave no control shown.
    std::uint32_t mode = doc->TakeLoadedViewMode().value_or(viewMode_);
    if (mode == kClassic && pciExpress_) mode = kGrouped;
    SetViewMode(mode);
    // Filling the controls is no edit, so the document starts out unmodified.
    doc->uikit::Document::SetModifiedFlag(false);
}

void CBatView::FillTree()
{
    tree_->clear();
    const auto add = [this](QTreeWidgetItem* parent, const ProtocolRuleRecord& node) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, Latin1(node.name));
        // The item keeps the record's address, not a copy, so the rule tree has to outlive the
        // items.
        item->setData(0, kNodeRole, QVariant::fromValue(&node));
        grid::CBATtree::SetItemTipTexts(item, Latin1(node.description), Latin1(node.reference));
        tree_->InitCheckState(item, 1, pciExpress_ ? 1 : 0);
        return item;
    };
    // Three levels are walked: groups, their children and the children of those. Records nested
    // deeper would get no item.
    for (const ProtocolRuleRecord* group = tree0_; group; group = group->next) {
        QTreeWidgetItem* g = add(nullptr, *group);
        for (const ProtocolRuleRecord* child = group->child; child; child = child->next) {
            QTreeWidgetItem* c = add(g, *child);
            for (const ProtocolRuleRecord* grand = child->child; grand; grand = grand->next) add(c, *grand);
        }
    }
    tree_->expandAll();
    if (tree_->topLevelItemCount()) tree_->setCurrentItem(tree_->topLevelItem(0));
}

void CBatView::FillGroupedGrid()
{
    std::vector<const ProtocolRuleRecord*> groups;
    std::size_t rows = 0;
    for (const ProtocolRuleRecord* group = tree0_; group; group = group->next) {
        groups.push_back(group);
        // The longest group sets the number of rows. Groups of 3 and 5 checks give two columns of
        // 5 rows, and the last two cells of the first column stay without a record.
        rows = std::max(rows, GroupedRows(*group).size());
    }
    grouped_->ClearChecks();
    grouped_->SetNumberCols(static_cast<int>(groups.size()), false);
    grouped_->SetNumberRows(static_cast<std::int32_t>(rows), false);
    for (std::size_t c = 0; c < groups.size(); ++c) {
        const int col = static_cast<int>(c);
        // Row -1 is the top heading, which carries the group itself and so can be toggled for its
        // whole column.
        grouped_->SetCheckCell(col, -1, groups[c]);
        const std::vector<const ProtocolRuleRecord*> checks = GroupedRows(*groups[c]);
        for (std::size_t r = 0; r < checks.size(); ++r) grouped_->SetCheckCell(col, static_cast<std::int32_t>(r), checks[r]);
    }
    grouped_->BestFit(0, std::max(0, grouped_->GetNumberCols() - 1), static_cast<int>(rows));
    grouped_->GotoCell(0, 0);
}

// Lays the checks out in the given number of columns. It also serves as the trial step while a
// column count is sought, so it must leave nothing behind from the layout before. The check states
// are reset as well and have to be copied from the document afterwards.
void CBatView::FillClassicColumns(int columns)
{
    const int rows = ClassicRowCount(checkCount_, columns);
    classic_->ClearChecks();
    classic_->SetNumberCols(columns, false);
    classic_->SetNumberRows(rows, false);
    // Every cell starts empty: a cell that held a check in an earlier trial
    // keeps no lamp of it.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) classic_->SetCell(c, r, uikit::GridCell());
    const ProtocolRuleRecord* lastGroup = nullptr;
    for (const ProtocolRuleRecord* g = tree0_; g; g = g->next) lastGroup = g;
    std::vector<const ProtocolRuleRecord*> inLastGroup;
    if (lastGroup) inLastGroup = ClassicChecks(lastGroup->child ? lastGroup : nullptr);
    // ClassicChecks walks from a group through its siblings; the last group has none.
    for (int i = 0; i < checkCount_; ++i) {
        // Checks run down the columns: with 4 rows, check 6 lands in column 1, row 2. The max
        // keeps the division valid if the row count is 0.
        const int col = i / std::max(1, rows), row = i % std::max(1, rows);
        const ProtocolRuleRecord* node = classicChecks_[static_cast<std::size_t>(i)];
        classic_->SetCheckCell(col, row, node);
        uikit::GridCell cell;
        classic_->GetCell(col, row, &cell);
        const bool last = std::find(inLastGroup.begin(), inLastGroup.end(), node) != inLastGroup.end();
        // The checks of the last group get a blue text, which sets them apart in a grid that has
        // no group headings.
        cell.SetTextColor(last ? QColor(0, 0, 168) : QColor(8, 0, 0));
        classic_->SetCell(col, row, cell);
    }
    if (columns > 0) classic_->BestFit(0, columns - 1, rows);
}

void CBatView::RebuildClassicGrid()
{
    if (!classic_ || checkCount_ == 0) return;
    const int width = std::max(1, classic_->viewport()->width());
    // Measures a layout by really building it: the grid is filled with n columns and the fitted
    // widths are summed. Each call changes the visible contents of the grid.
    const auto widths = [this](int n) {
        FillClassicColumns(n);
        int sum = 0;
        for (int c = 0; c < n; ++c) sum += classic_->GetColWidth(c);
        return sum;
    };
    classicColumns_ = ClassicColumnCount(checkCount_, width, classicColumns_, widths);
    // Filled once more, because the last layout tried need not be the one chosen.
    FillClassicColumns(classicColumns_);
    classic_->GotoCell(0, 0);
    // The states come from the document: a new layout is no user action, so
    // nothing may go to the instrument (a selection there clears its results).
    if (viewMode_ == kClassic) UpdateFromDocument();
}

QWidget* CBatView::VisibleControl() const
{
    switch (viewMode_) {
    case kClassic: return classic_;
    case kTree: return tree_;
    default: return grouped_;
    }
}

void CBatView::SetViewMode(std::uint32_t mode)
{
    // Refused without a change, so the present mode stays. Before OnInitialUpdate the bus is not
    // known yet, which is why the mode is tested there again.
    if (mode == kClassic && pciExpress_) return;
    // Larger numbers, such as a file could hold, become the tree mode.
    if (mode > kTree) mode = kTree;
    viewMode_ = mode;
    // Before initialisation the mode is just remembered; OnInitialUpdate uses it if the document
    // has none waiting.
    if (!initialised_) return;
    for (QWidget* w : {static_cast<QWidget*>(grouped_), static_cast<QWidget*>(classic_), static_cast<QWidget*>(tree_)})
        if (w != VisibleControl()) w->hide();
    VisibleControl()->show();
    // The layout comes before the classic grid is rebuilt, because the rebuild measures the
    // viewport to choose the number of columns.
    LayOut();
    if (mode == kClassic) RebuildClassicGrid();
    if (mode == kGrouped) grouped_->BestFit(0, std::max(0, grouped_->GetNumberCols() - 1), grouped_->GetNumberRows());
    // A hidden control is not kept up to date, so the one now shown needs the states from the
    // document.
    UpdateFromDocument();
    VisibleControl()->setFocus();
}

void CBatView::LayOut()
{
    if (!initialised_) return;
    const QRect area = rect();
    details_->setVisible(showDetails_);
    QWidget* control = VisibleControl();
    if (showDetails_) {
        // One pixel stays free between the control and the details pane. The max stops a very low
        // window from producing a negative height.
        control->setGeometry(0, 0, area.width(), std::max(0, area.height() - kDetailsHeight - 1));
        details_->setGeometry(0, std::max(0, area.height() - kDetailsHeight), area.width(), kDetailsHeight);
    } else {
        control->setGeometry(area);
    }
}

void CBatView::resizeEvent(QResizeEvent* event)
{
    uikit::View::resizeEvent(event);
    LayOut();
    // The number of classic columns depends on the width, so that grid is laid out anew; the other
    // two just take the new geometry.
    if (initialised_ && viewMode_ == kClassic) RebuildClassicGrid();
}

bool CBatView::eventFilter(QObject* watched, QEvent* event)
{
    // Swallows the tree's tooltip events while the tips are switched off. The grids have their own
    // switch, UseHints, set in ApplyCustomizeSettings.
    if (event->type() == QEvent::ToolTip && !treeTips_ && tree_ && watched == tree_->viewport()) {
        QToolTip::hideText();
        return true;
    }
    return uikit::View::eventFilter(watched, event);
}

void CBatView::showEvent(QShowEvent* event)
{
    uikit::View::showEvent(event);
    LayOut();
}

void CBatView::ApplyCustomizeSettings(bool redraw)
{
    if (!initialised_) return;
    const appbase::BatOptions options = appbase::FrameServices().GetBatOptions();
    showDetails_ = options.showDetails != 0;
    const bool tips = options.tooltipDetails != 0;
    treeTips_ = tips;
    grouped_->UseHints(tips);
    classic_->UseHints(tips);
    const QFont font = appbase::ToQFont(options.font);
    for (QWidget* w : {static_cast<QWidget*>(details_), static_cast<QWidget*>(tree_), static_cast<QWidget*>(grouped_),
                       static_cast<QWidget*>(classic_)})
        w->setFont(font);
    // Rows must hold both the text and the lamp. A font 16 pixels high asks for 20, and kLampSize
    // + 2 is used where that is larger.
    const int rowHeight = QFontMetrics(font).height() + 4;
    grouped_->SetDefRowHeight(std::max(rowHeight, kLampSize + 2));
    grouped_->SetTH_RowHeight(-1, std::max(rowHeight, kLampSize + 2));
    classic_->SetDefRowHeight(std::max(rowHeight, kLampSize + 2));
    // The new font changes the text widths, so the grouped columns are fitted again.
    grouped_->BestFit(0, std::max(0, grouped_->GetNumberCols() - 1), grouped_->GetNumberRows());
    LayOut();
    if (redraw) update();
}

void CBatView::OnUpdate()
{
    UpdateFromDocument();
    uikit::View::OnUpdate();
}

// Copies the enabled and violation states from the setup into one grid. The cell changes made here
// still raise checkNotify; OnGridNotify ignores them because UpdateFromDocument has set updating_.
void CBatView::UpdateGrid(CBATgrid* grid, bool classic)
{
    CBatDocument* doc = GetBatDocument();
    if (!doc || !grid) return;
    const CBatDoc& setup = doc->Setup();
    const bool pcie = pciExpress_ && !classic;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r) {
            const ProtocolRuleRecord* node = grid->Node(c, r);
            // A record with a negative id2 has no bit in the check mask, so there is no state to
            // fetch for it.
            if (!node || node->id2 < 0) continue;
            if (!pcie) {
                // Two different numbers are in play: id2 finds the check in the enable mask, id
                // finds it among the violations. Mixing them up would show another check's state.
                grid->SetCellState(c, r, setup.IsCheckEnabled(node->id2) ? kActionEnable : kActionDisable, kActionKeep, true);
                grid->SetCellState(c, r, setup.HasViolation(node->id) ? kActionMarkViolation : kActionClearViolation,
                                   kActionKeep, true);
                continue;
            }
            const auto enable = [&](int d) {
                // Direction 0 uses the number itself and direction 1 the number plus
                // kSecondDirectionBit.
                return setup.IsCheckEnabled(node->id2 + kSecondDirectionBit * d) ? kActionEnable : kActionDisable;
            };
            const auto violation = [&](int d) {
                return setup.HasViolation(node->id + kSecondDirectionBit * d) ? kActionMarkViolation : kActionClearViolation;
            };
            grid->SetCellState(c, r, enable(0), enable(1), false);
            grid->SetCellState(c, r, violation(0), violation(1), false);
        }
}

void CBatView::UpdateFromDocument()
{
    CBatDocument* doc = GetBatDocument();
    if (!doc || !initialised_) return;
    // Without this flag each copied state would come back through KeepMask, and the end of each
    // cell's action would send the selection to the device.
    updating_ = true;
    const CBatDoc& setup = doc->Setup();
    if (viewMode_ == kTree) {
        std::vector<QTreeWidgetItem*> items;
        for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
            std::vector<QTreeWidgetItem*> stack{tree_->topLevelItem(i)};
            while (!stack.empty()) {
                QTreeWidgetItem* it = stack.back();
                stack.pop_back();
                items.push_back(it);
                // Children are pushed last to first, so the stack returns them in display order
                // and each parent comes before its children.
                for (int k = it->childCount() - 1; k >= 0; --k) stack.push_back(it->child(k));
            }
        }
        for (QTreeWidgetItem* item : items) {
            const ProtocolRuleRecord* node = NodeOf(item);
            // Only leaves with a mask bit take a state from the document; items with children are
            // passed over.
            if (!node || node->id2 < 0 || item->childCount()) continue;
            const int keep = pciExpress_ ? grid::CCheckStates::kKeep : grid::CCheckStates::kUnavailable;
            const auto action = [&](int d, bool violation) {
                const int bit = (violation ? node->id : node->id2) + kSecondDirectionBit * d;
                if (violation) return setup.HasViolation(bit) ? kActionMarkViolation : kActionClearViolation;
                return setup.IsCheckEnabled(bit) ? kActionEnable : kActionDisable;
            };
            tree_->SetCheckState(item, action(0, false), pciExpress_ ? action(1, false) : keep, true);
            // The violation follows in a second call, after the enabled state, in the same order
            // as UpdateGrid uses.
            tree_->SetCheckState(item, action(0, true), pciExpress_ ? action(1, true) : keep, true);
        }
    } else {
        UpdateGrid(viewMode_ == kClassic ? classic_ : grouped_, viewMode_ == kClassic);
    }
    updating_ = false;
    // The control now matches the document, so no change of the user's is left to record.
    pendingChange_ = false;
}

// Writes the enabled state of one changed cell or item into the setup's mask. A bit is touched
// only if it differs, so a change that concerns the violation alone does not make the document
// modified. On PCI Express, with direction 0 enabled and direction 1 not, bit id2 is set and bit
// id2 + kSecondDirectionBit is cleared.
void CBatView::KeepMask(const ProtocolRuleRecord* node, int state0, int state1)
{
    CBatDocument* doc = GetBatDocument();
    // Groups report their changes too, but with a negative id2 they have no bit to store.
    if (!doc || !node || node->id2 < 0) return;
    CBatDoc& setup = doc->Setup();
    const int states[2] = {state0, state1};
    for (int d = 0; d < (pciExpress_ && viewMode_ != kClassic ? 2 : 1); ++d) {
        const bool enabled = StateIsEnabled(states[d]);
        const int bit = node->id2 + kSecondDirectionBit * d;
        if (setup.IsCheckEnabled(bit) != enabled) {
            setup.SetCheckEnabled(bit, enabled);
            // Only noted here; the modified flag and the message wait for EndOfAction, since one
            // action on a group can change many checks.
            pendingChange_ = true;
        }
    }
}

// Sends the complete rule mask, not the difference, so the message does not depend on what was
// sent before.
void CBatView::SendSelection()
{
    CBatDocument* doc = GetBatDocument();
    if (!doc) return;
    const std::vector<std::uint8_t> payload = doc->Setup().GetRuleMaskBuffer();
    // The message points into payload, which stays alive until the end of the method, after the
    // message has been deleted.
    auto* message = new CMessage(HOST_CMD_PCHK_SELECT, 0, static_cast<std::uint32_t>(payload.size()), payload.data());
    appbase::FrameServices().SendDeviceMessage(&message);
    delete message;
}

void CBatView::EndOfAction()
{
    // SelectAll switches this off, because each cell it sets reports an end of action of its own.
    if (!sendEnabled_) return;
    if (pendingChange_) {
        if (CBatDocument* doc = GetBatDocument()) doc->uikit::Document::SetModifiedFlag(true);
        pendingChange_ = false;
    }
    // Sent even if no mask bit changed, so an action without effect on the selection still reaches
    // the device.
    SendSelection();
}

void CBatView::OnGridNotify(int col, int row, unsigned flags, int image)
{
    if (updating_) return;
    // Both grids are connected to this slot, and sender() tells which one's coordinates these are.
    // Called directly instead of through a signal, the method finds no grid and returns.
    auto* grid = qobject_cast<CBATgrid*>(sender());
    if (!grid) return;
    if (flags == CBATgrid::kFlagCellChanged) KeepMask(grid->Node(col, row), ImageState(image, 0), ImageState(image, 1));
    else if (flags == CBATgrid::kFlagActionDone) EndOfAction();
}

void CBatView::OnTreeNotify(QTreeWidgetItem* item, unsigned mask, unsigned stateWord)
{
    if (updating_) return;
    // The image starts at bit 12 of the state word, with three bits per direction. A word of
    // 0x9000 gives image 9, which is state 1 in both directions.
    const int image = static_cast<int>(stateWord >> 12);
    if (mask & grid::CCheckStates::kMaskState) KeepMask(NodeOf(item), image & 7, (image >> 3) & 7);
    // One notification can carry both bits. The state is stored first so that EndOfAction sees the
    // change and sends the new mask.
    if (mask & grid::CCheckStates::kMaskDone) EndOfAction();
}

// Sets all checks of the visible control and sends the selection once at the end. The individual
// changes still pass through KeepMask, so the setup's mask is complete by the time it is sent.
void CBatView::SelectAll(bool enable)
{
    if (!initialised_) return;
    const int a = enable ? kActionEnable : kActionDisable;
    sendEnabled_ = false;
    if (viewMode_ == kTree) {
        // The action is given to the top-level items alone, not to each item below them.
        for (int i = 0; i < tree_->topLevelItemCount(); ++i) tree_->SetCheckState(tree_->topLevelItem(i), a, a, true);
    } else {
        CBATgrid* grid = viewMode_ == kClassic ? classic_ : grouped_;
        // The classic grid has no second direction, so that one is left as it is.
        const int second = viewMode_ == kClassic ? kActionKeep : a;
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            for (std::int32_t r = 0; r < grid->GetNumberRows(); ++r) grid->SetCellState(c, r, a, second, true);
    }
    // EndOfAction returned early during the loops, so its handling of the modified flag is done
    // here.
    if (pendingChange_) {
        if (CBatDocument* doc = GetBatDocument()) doc->uikit::Document::SetModifiedFlag(true);
        pendingChange_ = false;
    }
    SendSelection();
    sendEnabled_ = true;
}

// The message carries no data and the document is left alone: neither its mask nor its modified
// flag changes.
void CBatView::SendClear()
{
    auto* message = new CMessage(HOST_CMD_PCHK_CLEAR, 0, 0);
    appbase::FrameServices().SendDeviceMessage(&message);
    delete message;
}

// Gives the record under the cursor of the visible control. It can be a group as well as a check,
// from a tree item or a heading cell, and null before initialisation or when nothing is current.
const ProtocolRuleRecord* CBatView::CurrentCheck() const
{
    if (!initialised_) return nullptr;
    if (viewMode_ == kTree) return NodeOf(tree_->currentItem());
    const CBATgrid* grid = viewMode_ == kClassic ? classic_ : grouped_;
    return grid->Node(grid->GetCurrentCol(), grid->GetCurrentRow());
}

void CBatView::SetHelpTopicViewer(HelpTopicViewer viewer) { HelpViewer() = std::move(viewer); }

// Translates the bus mode into the number handed to the help viewer, which counts buses
// differently. A mode without an entry gives 0.
int CBatView::HelpBusOf(int busMode)
{
    switch (busMode) {
    case kBusPcix: return 1;
    case kBusVme: return 2;
    case kBusPcie: return 4;
    default: return 0;
    }
}

void CBatView::ShowDetails()
{
    // With the details pane open the description is already on screen, so the command leads on to
    // the help topic.
    if (showDetails_) {
        ShowHelpTopic();
        return;
    }
    const ProtocolRuleRecord* node = CurrentCheck();
    if (!node) return;
    uikit::MessageBox(FullDescription(*node), {}, uikit::MB_OK, this);
}

void CBatView::ShowHelpTopic()
{
    const ProtocolRuleRecord* node = CurrentCheck();
    const CBatDocument* doc = GetBatDocument();
    if (!node || !doc) return;
    // No help viewer of its own here: the program's page of the topic, else
    // the check's texts.
    const HelpTopicViewer& viewer = HelpViewer();
    // The viewer has the last word: if it returns false, or there is no viewer or no topic number,
    // the description is shown instead.
    if (node->helpTopic != 0 && viewer && viewer(node->helpTopic, HelpBusOf(doc->Setup().GetBusMode())))
        return;
    uikit::MessageBox(FullDescription(*node), {}, uikit::MB_OK, this);
}

bool CBatView::OnCmdMsg(res::Id id)
{
    // Help is answered here and not through the registered commands. Returning false without a
    // current check reports the command as not handled.
    if (id == res::ID_HELP) {
        if (!CurrentCheck()) return false;
        ShowHelpTopic();
        return true;
    }
    return uikit::View::OnCmdMsg(id);
}

void CBatView::ShowContextMenu(const QPoint& globalPos)
{
    auto* frame = dynamic_cast<uikit::MdiFrame*>(window());
    const auto popups = res::ContextMenu(res::IDR_BAT_CONTEXT_MENU);
    // The frame builds the menu, so a view whose window is not an MdiFrame shows none.
    if (!frame || popups.empty()) return;
    frame->CreateContextMenu(popups[0].children, this, contextMenu_, QStringLiteral("ProtocolCheckerMenu"))->popup(globalPos);
}

// ---- printing ----------------------------------------------------------------

void CBatView::SetPrintDialogResponder(PrintDialogResponder responder) { PrintResponder() = std::move(responder); }

std::string CBatView::PrintHeading() const
{
    const CBatDocument* doc = GetBatDocument();
    // The path names a saved document. One without a path uses its title, and without any document
    // the name part stays empty.
    const std::string name = !doc ? std::string() : doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
    return name + " : Protocol Checker";
}

void CBatView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    // An installed responder takes the place of the dialog: it prepares the printer and returns
    // whether to print. When it declines, no dialog follows.
    if (PrintDialogResponder& responder = PrintResponder()) {
        if (responder(printer)) Print(printer);
        return;
    }
    QPrintDialog dialog(&printer, window());
    if (dialog.exec() == QDialog::Accepted) Print(printer);
}

// Prints the control now visible and returns the number of pages, 0 if there was nothing to print.
// The grids do their own paging, while the tree goes through PrintTree.
int CBatView::Print(QPagedPaintDevice& device)
{
    if (!initialised_) return 0;
    if (viewMode_ == kTree) return PrintTree(device);
    CBATgrid* grid = viewMode_ == kClassic ? classic_ : grouped_;
    grid->PrintSetOption(uikit::GridPrint::kFrame, 0);
    // Only the grouped grid has a heading row worth printing, as the group names stand there.
    grid->PrintSetOption(uikit::GridPrint::kTopHeading, viewMode_ == kGrouped ? 1 : 0);
    grid->PrintSetOption(uikit::GridPrint::kSideHeading, 0);
    for (int option = uikit::GridPrint::kLeftMargin; option <= uikit::GridPrint::kBottomMargin; ++option)
        grid->PrintSetOption(option, 4);
    const int pages = grid->PrintInit(&device, 0, 0, grid->GetNumberCols() - 1, grid->GetNumberRows() - 1);
    if (pages <= 0) return 0;
    QPainter painter(&device);
    const QRect rect(0, 0, device.width(), device.height());
    const QString heading = QString::fromStdString(PrintHeading());
    int printed = 0;
    // Pages count from 1, and newPage is called between pages only; calling it before the first
    // would leave a blank sheet.
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) device.newPage();
        // The grid's page first: it clears what lies under it.
        if (grid->PrintPage(&painter, page) == 0) ++printed;
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, heading);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, QString::fromStdString(plat::Format("- %d -", page)));
    }
    return printed;
}

// Prints the tree as a picture: it is rendered once at full size, then cut into slices of whole
// lines that are scaled up to the device. Closed branches are left out, because only items shown
// in the tree are collected.
int CBatView::PrintTree(QPagedPaintDevice& device)
{
    // Every visible item, measured in the tree's own lines.
    std::vector<QTreeWidgetItem*> visible;
    for (QTreeWidgetItem* item = tree_->topLevelItemCount() ? tree_->topLevelItem(0) : nullptr; item;
         item = tree_->itemBelow(item))
        visible.push_back(item);
    if (visible.empty()) return 0;
    // The first item's height stands for all lines. Both the picture height and the cuts between
    // pages rest on it, so they fit only while the lines are equally high.
    const int lineHeight = std::max(1, tree_->visualItemRect(visible.front()).height());
    int width = tree_->header()->length();
    for (QTreeWidgetItem* item : visible) width = std::max(width, tree_->visualItemRect(item).right() + 1);
    // The picture is as wide as the widest of header, items and viewport, so long names are not
    // cut off.
    width = std::max(width, tree_->viewport()->width());
    const int height = lineHeight * static_cast<int>(visible.size());

    // The tree drawn whole, without scroll bars, into a picture of its own
    // (the clipboard is left as the user had it).
    const QRect placement = tree_->geometry();
    // Geometry and scroll bar policies are saved because the tree on screen is itself resized for
    // the rendering; all three are put back right after it.
    const Qt::ScrollBarPolicy vertical = tree_->verticalScrollBarPolicy();
    const Qt::ScrollBarPolicy horizontal = tree_->horizontalScrollBarPolicy();
    tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame lies outside the viewport, so it is added to give the viewport exactly the
    // picture's size.
    const int frame = 2 * tree_->frameWidth();
    tree_->resize(width + frame, height + frame);
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    tree_->scrollToTop();
    tree_->viewport()->render(&picture, QPoint(), QRegion(0, 0, width, height));
    tree_->setVerticalScrollBarPolicy(vertical);
    tree_->setHorizontalScrollBarPolicy(horizontal);
    tree_->setGeometry(placement);

    const int screenDpi = std::max(1, tree_->logicalDpiY());
    // A whole factor keeps the slices on exact pixel borders: 600 dpi on a 96 dpi screen gives 6.
    const int scale = std::max(1, device.logicalDpiY() / screenDpi);
    // Eight lines are kept free for heading, footer and margins. A device height of 6600 with
    // scale 6 and 20-pixel lines gives 1100 / 20 - 8 = 47 lines.
    const int linesPerPage = std::max(1, (device.height() / scale) / lineHeight - 8);
    // Rounds up without an empty last page: at 47 lines per page, 94 items need 2 pages and 100
    // items need 3.
    const int pages = (static_cast<int>(visible.size()) - 1) / linesPerPage + 1;
    QPainter painter(&device);
    QFont font = tree_->font();
    // The font is set in device pixels, scaled like the picture, so heading and footer match the
    // size of the printed items.
    font.setPixelSize(std::max(1, (lineHeight - 1) * scale));
    painter.setFont(font);
    const int charWidth = QFontMetrics(tree_->font()).averageCharWidth() * scale;
    const QRect rect(4 * charWidth, 0, device.width() - 8 * charWidth, device.height());
    const QString heading = QString::fromStdString(PrintHeading());
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) device.newPage();
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, heading);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom,
                         QString::fromStdString(plat::Format("Page %d/%d", page, pages)));
        const int first = (page - 1) * linesPerPage * lineHeight;
        // The last slice may be shorter. With 100 lines of 20 pixels and 47 per page, page 3
        // starts at 1880 and takes the remaining 120 pixels, not 940.
        const int sliceHeight = std::min(linesPerPage * lineHeight, height - first);
        // The slice starts four lines down, below the heading, and is scaled by the same factor
        // both ways so that the lamps keep their shape.
        const QRect target(4 * charWidth, 4 * lineHeight * scale, width * scale, sliceHeight * scale);
        painter.drawImage(target, picture, QRect(0, first, width, sliceHeight));
    }
    return pages;
}

} // namespace pchk
