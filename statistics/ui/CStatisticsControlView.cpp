/*
 * Edits one sub-setup of the statistics setup: a counting mask form on the left and the chart grid
 * on the right. The constructor builds the controls without values, OnInitialUpdate loads them
 * once from the setup interface, and from then on the form's handlers write each change straight
 * back to it. Until initialised_ is set those handlers do nothing. Chart commands come from the
 * popup menu through the command table, work on the grid's current row, and treat the first rows
 * as predefined charts that cannot be renamed or deleted. After an insert, rename or delete,
 * FillGrid brings the row count and column widths in line with the list.
 */
#include "statistics/ui/CStatisticsControlView.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "platform/Text.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "setup/ui/CRenameEventDlg.h"
#include "setup/ui/SetupDocHost.h"
#include "model/CModelDefinition.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/model/ChartDefinitionRules.h"
#include "statistics/ui/CStatisticsControlGrid.h"
#include "statistics/ui/CStatisticsCustomizeViewDlg.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "uikit/GridEllipsisType.h"
#include "uikit/CommandMenu.h"
#include "uikit/GridPrint.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace {

CStatisticsControlView::MenuHook& ChartMenuHookRef()
{
    // One hook serves all views. As a local static it is constructed at first use, whatever the
    // order of static initialisation.
    static CStatisticsControlView::MenuHook hook;
    return hook;
}

// The mask characters of the form: S a hexadecimal digit, Y a hexadecimal
// digit or x. The dash stays in place.
QString AddressQtMask(const std::string& mask)
{
    // In a Qt input mask H demands a hexadecimal digit, so "SSSS-SSSS" becomes "HHHH-HHHH".
    // Characters other than S are passed on unchanged.
    QString out;
    for (char c : mask)
        out += c == 'S' ? QStringLiteral("H") : QString(QChar::fromLatin1(c));
    return out;
}

} // namespace

// An empty hook brings the normal menu back, because ShowPopupMenu tests it before the call.
void CStatisticsControlView::SetMenuHook(MenuHook hook) { ChartMenuHookRef() = std::move(hook); }

CStatisticsControlView::CStatisticsControlView(CStatisticsSetupDoc* doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setObjectName(QStringLiteral("ChartDefinitions"));
    // The splitter row may be small: the form is cut rather than the other rows.
    setMinimumSize(80, 40);
    // Without a document setup_ stays null. The methods that use it test it first or depend on a
    // chart found through it.
    if (doc_) {
        setup_ = doc_->GetSetupInterface();
        bus_ = setup_->GetBusModelId();
    }
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    maskGroup_ = new QGroupBox(QStringLiteral("Statistics Counting Mask"), this);
    auto* maskLayout = new QVBoxLayout(maskGroup_);

    gntGroup_ = new QGroupBox(QStringLiteral("Count only for GNT"), maskGroup_);
    auto* gntLayout = new QHBoxLayout(gntGroup_);
    const char* gntTexts[] = {"All", "Ext0", "GNTa#", "GNTB#"};
    for (int i = 0; i < 4; ++i) {
        gnt_[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(gntTexts[i]), gntGroup_);
        gntLayout->addWidget(gnt_[static_cast<std::size_t>(i)]);
        // clicked, like textEdited below, is emitted for user input but not for setChecked or
        // setText, so loading the form does not write back through the handlers. The buttons of a
        // group share a parent, which makes them exclusive.
        connect(gnt_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this] { OnGntClicked(); });
    }
    requesterGroup_ = new QGroupBox(QStringLiteral("Count only for Requester ID"), maskGroup_);
    auto* reqLayout = new QHBoxLayout(requesterGroup_);
    requester_ = new QLineEdit(requesterGroup_);
    requester_->setObjectName(QStringLiteral("RequesterId"));
    requester_->setMaxLength(4);
    // The pattern accepts from no character up to four, so that the field can be emptied and
    // retyped; x is allowed beside the hexadecimal digits.
    requester_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-fxX]{0,4}")),
                                                             requester_));
    reqLayout->addWidget(requester_);
    connect(requester_, &QLineEdit::textEdited, this, [this] { OnRequesterChanged(); });

    levelGroup_ = new QGroupBox(QStringLiteral("Count only for BusLevel"), maskGroup_);
    auto* levelLayout = new QHBoxLayout(levelGroup_);
    for (int i = 0; i < 4; ++i) {
        levels_[static_cast<std::size_t>(i)] = new QCheckBox(QStringLiteral("Lev %1").arg(i), levelGroup_);
        levelLayout->addWidget(levels_[static_cast<std::size_t>(i)]);
        connect(levels_[static_cast<std::size_t>(i)], &QCheckBox::clicked, this, [this] { OnLevelClicked(); });
    }
    addressGroup_ = new QGroupBox(QStringLiteral("Count only for Address:"), maskGroup_);
    auto* addrLayout = new QVBoxLayout(addressGroup_);
    address_ = new QLineEdit(addressGroup_);
    address_->setObjectName(QStringLiteral("AddressRange"));
    {
        // Room for the widest range, two 64 bit addresses of the widest
        // digit of the font, and the field's frame.
        const QFontMetrics metrics(address_->font());
        int digit = 0;
        for (const QChar c : QStringLiteral("0123456789ABCDEF")) digit = std::max(digit, metrics.horizontalAdvance(c));
        // With a widest digit of 8 pixels and a dash of 5 this gives 32 * 8 + 5 + 12 = 273 pixels.
        address_->setMinimumWidth(32 * digit + metrics.horizontalAdvance(QLatin1Char('-')) + 12);
    }
    wide_ = new QCheckBox(QStringLiteral("64 Bit"), addressGroup_);
    addrLayout->addWidget(address_);
    addrLayout->addWidget(wide_);
    connect(address_, &QLineEdit::textEdited, this, [this] { OnAddressChanged(); });
    connect(wide_, &QCheckBox::clicked, this, [this] { OnWideClicked(); });

    directionGroup_ = new QGroupBox(QStringLiteral("Count only for Direction:"), maskGroup_);
    auto* dirLayout = new QHBoxLayout(directionGroup_);
    const char* dirTexts[] = {"Down", "Up", "Both"};
    for (int i = 0; i < 3; ++i) {
        direction_[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(dirTexts[i]), directionGroup_);
        dirLayout->addWidget(direction_[static_cast<std::size_t>(i)]);
        connect(direction_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this] { OnDirectionClicked(); });
    }
    for (QGroupBox* g : {gntGroup_, requesterGroup_, levelGroup_, addressGroup_, directionGroup_})
        maskLayout->addWidget(g);
    maskLayout->addStretch(1);
    // In a low splitter row the form scrolls: its fields and radio buttons
    // keep their sizes rather than being squashed.
    maskScroll_ = new QScrollArea(this);
    maskScroll_->setObjectName(QStringLiteral("CountingMaskScroll"));
    maskScroll_->setFrameShape(QFrame::NoFrame);
    maskScroll_->setWidgetResizable(true);
    // With no horizontal bar a narrow area would cut the form off, so OnInitialUpdate gives the
    // area a minimum width that fits it.
    maskScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    maskScroll_->setWidget(maskGroup_);
    outer->addWidget(maskScroll_, 0);

    auto* right = new QVBoxLayout;
    chartsLabel_ = new QLabel(QStringLiteral("Charts to View"), this);
    grid_ = new CStatisticsControlGrid(this);
    right->addWidget(chartsLabel_);
    right->addWidget(grid_, 1);
    outer->addLayout(right, 1);

    ellipsis_ = std::make_unique<uikit::GridEllipsisType>();
    // The grid gets a bare pointer while ellipsis_ keeps the ownership. The returned index is what
    // the grid later compares in its notifications.
    grid_->SetEllipsisType(grid_->AddCellType(ellipsis_.get()));

    // The popup menu sends these ids through OnCmdMsg, so an id offered there needs its handler
    // here.
    OnCommand(kCmdSelectAll, [this] { OnSelectAll(); });
    OnCommand(kCmdSelectNone, [this] { OnSelectNone(); });
    OnCommand(kCmdInsertChart, [this] { OnInsertChart(); });
    OnCommand(kCmdRenameChart, [this] { OnRenameChart(); });
    OnCommand(kCmdDeleteChart, [this] { OnDeleteChart(); });
    OnCommand(kCmdOptions, [this] {
        if (CStatisticsSetupView* v = FindSetupView())
            v->OnOptions();
    });
    OnCommand(kCmdCustomize, [] { appbase::FrameServices().ShowCustomizePage(2); });
}

// Left to Qt, the grid would be deleted by the QWidget destructor, which runs after the members
// are destroyed and so after ellipsis_ is gone.
CStatisticsControlView::~CStatisticsControlView()
{
    // The grid goes before the cell type it holds.
    delete grid_;
    grid_ = nullptr;
}

CStatisticsSetupView* CStatisticsControlView::FindSetupView() const
{
    return CStatisticsSetupView::FindFromChild(const_cast<CStatisticsControlView*>(this));
}

void CStatisticsControlView::MarkModified()
{
    if (doc_)
        doc_->SetModifiedFlag(true);
}

// Returns null without a setup or a list and for a row out of range, so callers may pass the
// grid's current row untested. The pointer is the list's own entry: setters called on it change
// the setup directly.
CStatisticsChartDefinition* CStatisticsControlView::GetChart(int row) const
{
    const std::vector<CStatisticsChartDefinition*>* charts = setup_ ? setup_->GetChartDefinitions(sub_) : nullptr;
    if (!charts || row < 0 || static_cast<std::size_t>(row) >= charts->size())
        return nullptr;
    return (*charts)[static_cast<std::size_t>(row)];
}

int CStatisticsControlView::GetChartCount() const
{
    const std::vector<CStatisticsChartDefinition*>* charts = setup_ ? setup_->GetChartDefinitions(sub_) : nullptr;
    return charts ? static_cast<int>(charts->size()) : 0;
}

// The predefined charts come first in the list, so with a count of 4 rows 0 to 3 are predefined
// and row 4 is the first user chart.
int CStatisticsControlView::GetBuiltInChartCount() const
{
    return setup_ ? static_cast<int>(setup_->GetBuiltInChartCount(sub_)) : 0;
}

void CStatisticsControlView::OnInitialUpdate()
{
    // Runs once. A second call would overwrite what the user has entered since with freshly
    // normalised values.
    if (initialised_ || !setup_)
        return;
    const std::uint32_t flags = setup_->GetSubSetupOption(sub_);
    stats::CountingMask mask;
    mask.flags = flags;
    mask.value = setup_->GetFilterValue(sub_);
    mask.low = setup_->GetAddressRangeStart(sub_);
    mask.high = setup_->GetAddressRangeEnd(sub_);
    ISetupDocHost* host = ISetupDocHost::Get();
    // Without a host the board type is 0, and the GNT rules below work with that.
    const std::int32_t board = host ? host->GetHwInfo().productType : 0;

    // The bus decides which groups show. This has to come before the width is measured, because a
    // layout leaves hidden groups out of its size.
    gntGroup_->setVisible(bus_ == stats::kBusPci);
    requesterGroup_->setVisible(bus_ == stats::kBusPciX || bus_ == stats::kBusPcie);
    levelGroup_->setVisible(bus_ == stats::kBusVme);
    addressGroup_->setVisible(bus_ == stats::kBusVme);
    directionGroup_->setVisible(bus_ == stats::kBusPcie);
    gnt_[3]->setVisible(stats::GntBVisible(board));
    // As wide as the form of this bus, with room for the scroll bar.
    maskScroll_->setMinimumWidth(maskGroup_->minimumSizeHint().width() +
                                 maskScroll_->verticalScrollBar()->sizeHint().width());
    gnt_[static_cast<std::size_t>(stats::GntRadioOf(flags, board))]->setChecked(true);
    requester_->setText(QString::fromStdString(stats::RequesterIdText(mask)));
    for (int i = 0; i < 4; ++i)
        levels_[static_cast<std::size_t>(i)]->setChecked(stats::LevelChecked(mask, i));
    const int direction = stats::DirectionRadioOf(flags);
    direction_[static_cast<std::size_t>(direction)]->setChecked(true);
    const bool wide = stats::AddressIsWide(mask.high);
    wide_->setChecked(wide);
    // The mask goes in before the text, since a line edit fits its text to the mask in force. The
    // width itself comes from the upper end of the stored range.
    address_->setInputMask(AddressQtMask(stats::AddressMask(wide)));
    address_->setText(QString::fromStdString(stats::AddressText(mask.low, mask.high, wide)));

    FillGrid();
    ApplyGridSettings(true);
    if (grid_->GetNumberRows() > 0)
        grid_->GotoRow(0);
    // Set only now that the controls show the stored values; a handler running earlier would have
    // stored the state of a half-filled form.
    initialised_ = true;

    // The flags as the page keeps them, and the range as the text reads.
    setup_->SetSubSetupOption(sub_, stats::NormalisedFlags(bus_, flags, direction, mask.low, mask.high));
    // The range is read back from the field, so what is stored equals what is shown. Both ends are
    // stored as 0 if the parser sets neither. MarkModified is not called, as the user has changed
    // nothing yet.
    std::uint64_t low = 0, high = 0;
    stats::ParseAddressRange(address_->text().toStdString(), low, high);
    setup_->SetAddressRangeStart(sub_, low);
    setup_->SetAddressRangeEnd(sub_, high);
}

// The font is set first because FitColumns measures with the grid's font. With relayout false the
// column widths and the redraw are left to the caller.
void CStatisticsControlView::ApplyGridSettings(bool relayout)
{
    const appbase::StatisticsSetupOptions options = appbase::FrameServices().GetStatisticsSetupSettings();
    const QFont font = appbase::ToQFont(options.font);
    grid_->setFont(font);
    grid_->SetShowGrid(options.grid != 0);
    // A font 16 pixels high gives rows of 20; the heading, row -1, gets the same height.
    const int height = QFontMetrics(font).height() + 4;
    grid_->SetDefRowHeight(height);
    grid_->SetTH_RowHeight(-1, height);
    if (relayout) {
        FitColumns();
        grid_->RedrawAll();
    }
}

void CStatisticsControlView::FitColumns()
{
    // Both columns fit their texts; the name column takes the width left.
    grid_->BestFit(0, CStatisticsControlGrid::kCols - 1, static_cast<int>(grid_->GetNumberRows()));
    QFont bold = grid_->font();
    bold.setBold(true);
    // The heading is measured in bold, with four cell margins added, as a lower limit for the
    // check box column.
    const int show = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Show")) + 4 * uikit::GridCtrl::kCellMargin;
    if (grid_->GetColWidth(0) < show)
        grid_->SetColWidth(0, show);
    // The name column is only ever widened here. With a viewport of 400 and a first column of 50
    // the room is 350: a name column of 200 grows to 350, while one of 500 keeps its width and
    // runs past the edge.
    const int room = grid_->viewport()->width() - grid_->GetColWidth(0);
    if (room > grid_->GetColWidth(1))
        grid_->SetColWidth(1, room);
}

void CStatisticsControlView::FillGrid()
{
    // The row count is the one thing the grid does not read from the model, so it must be set
    // again whenever a chart is added or removed.
    grid_->SetNumberRows(GetChartCount(), false);
    FitColumns();
    grid_->RedrawAll();
}

void CStatisticsControlView::OnSelectAll()
{
    // GetChartCount and GetChart read the same list, so the row is in range and the result needs
    // no null test.
    for (int row = 0; row < GetChartCount(); ++row)
        GetChart(row)->SetShowFlag(1);
    grid_->RedrawAll();
}

void CStatisticsControlView::OnSelectNone()
{
    for (int row = 0; row < GetChartCount(); ++row)
        GetChart(row)->SetShowFlag(0);
    grid_->RedrawAll();
}

void CStatisticsControlView::SetShowFlag(int row, bool on)
{
    if (CStatisticsChartDefinition* chart = GetChart(row))
        chart->SetShowFlag(on ? 1 : 0);
}

void CStatisticsControlView::RenameInPlace(int row, const std::string& name)
{
    if (CStatisticsChartDefinition* chart = GetChart(row)) {
        // The columns are fitted again because the new name may be wider than the old one.
        chart->SetName(name);
        FitColumns();
        MarkModified();
    }
}

// Returns true once a chart is in the list. A refused name shows a message and opens the same
// dialog object again, so the loop ends only with success or Cancel.
bool CStatisticsControlView::OnInsertChart()
{
    if (!setup_)
        return false;
    // Every bus model allows user charts.
    const int row = grid_->GetCurrentRow();
    const int builtIn = GetBuiltInChartCount();
    // The rule depends on where the current row lies relative to the predefined block: between
    // predefined charts nothing may be inserted, and after the last of them is a case of its own.
    const stats::InsertRow rule = stats::InsertRowRule(row, builtIn);
    if (rule == stats::InsertRow::Refused) {
        uikit::MessageBox(stats::kInsertBetween, {}, uikit::MB_OK, window());
        return false;
    }
    // On the last predefined row the dialog is preset to inserting after it and to the default
    // chart, whatever was chosen before. On other permitted rows it starts with the choices
    // remembered from the last time.
    const bool fixed = rule == stats::InsertRow::AfterLastPredefined;
    CInsertSequencerDlg dialog(window());
    dialog.Setup(QStringLiteral("Insert Chart"), QStringLiteral("Default Chart"),
                 QStringLiteral("Copy of Current Chart"), fixed, fixed, fixed || insertAfter_, fixed || insertDefault_);
    while (uikit::RunModal(dialog) == QDialog::Accepted) {
        // Remembered as soon as the dialog is accepted, even if the name is refused afterwards.
        insertAfter_ = dialog.insertMode == 1;
        insertDefault_ = dialog.insertType == 0;
        const std::string name(plat::Trim(dialog.name));
        if (name.empty()) {
            uikit::MessageBox(stats::kEmptyChartName, {}, uikit::MB_OK, window());
            continue;
        }
        // A null source asks for a default chart, otherwise the current row's chart is the
        // pattern. The new chart belongs to this method until InsertChartDefinition accepts it.
        CStatisticsChartDefinition* chart =
            stats::MakeInsertedChart(name, insertDefault_ ? nullptr : GetChart(row));
        // With 4 predefined charts and the current row 3, inserting after gives position 4, the
        // first user row. Inserting before row 5 gives 5 and moves the present chart down.
        const int position = insertAfter_ ? row + 1 : row;
        const std::vector<CStatisticsChartDefinition*>* charts = setup_->GetChartDefinitions(sub_);
        // The insertion is tried last, so whichever test fails, the chart has not been handed over
        // and is deleted here. The three failures share one message.
        if (!charts || stats::ChartNameTaken(*charts, name) || !setup_->InsertChartDefinition(sub_, position, chart)) {
            delete chart;
            uikit::MessageBox(plat::Format(stats::kInsertDuplicate, name.c_str()), {}, uikit::MB_OK, window());
            continue;
        }
        FillGrid();
        grid_->GotoRow(position);
        MarkModified();
        return true;
    }
    return false;
}

bool CStatisticsControlView::OnRenameChart()
{
    if (!setup_)
        return false;
    const int row = grid_->GetCurrentRow();
    CStatisticsChartDefinition* chart = GetChart(row);
    // A grid without a current row ends here too, since GetChart then finds nothing.
    if (stats::IsPredefinedRow(row, GetBuiltInChartCount()) || !chart) {
        uikit::MessageBox(stats::kRenamePredefined, {}, uikit::MB_OK, window());
        return false;
    }
    CRenameEventDlg dialog(window());
    dialog.SetCaption(QStringLiteral("Rename Chart"));
    dialog.name = chart->GetName();
    dialog.eventNameSwitch = 0;
    dialog.sequencerSwitch = 0;
    while (uikit::RunModal(dialog) == QDialog::Accepted) {
        const std::string name(plat::Trim(dialog.name));
        if (name.empty()) {
            uikit::MessageBox(stats::kEmptyChartName, {}, uikit::MB_OK, window());
            continue;
        }
        const std::vector<CStatisticsChartDefinition*>* charts = setup_->GetChartDefinitions(sub_);
        // The row is passed along so that the chart's own present name does not count as taken.
        if (!charts || stats::ChartNameTaken(*charts, name, row) || !setup_->RenameChartDefinition(sub_, row, name)) {
            uikit::MessageBox(plat::Format(stats::kRenameDuplicate, name.c_str()), {}, uikit::MB_OK, window());
            continue;
        }
        FillGrid();
        MarkModified();
        return true;
    }
    return false;
}

bool CStatisticsControlView::OnDeleteChart()
{
    if (!setup_)
        return false;
    const int row = grid_->GetCurrentRow();
    if (stats::IsPredefinedRow(row, GetBuiltInChartCount())) {
        uikit::MessageBox(stats::kDeletePredefined, {}, uikit::MB_OK, window());
        return false;
    }
    if (!setup_->RemoveChartDefinition(sub_, row))
        return false;
    FillGrid();
    // The selection stays at the same row, or moves to the new last one: deleting row 5 of 6
    // leaves 5 rows, and min(5, 4) selects row 4. An emptied list has no row to go to.
    if (grid_->GetNumberRows() > 0)
        grid_->GotoRow(std::min(row, static_cast<int>(grid_->GetNumberRows()) - 1));
    MarkModified();
    return true;
}

bool CStatisticsControlView::CustomizeChart(int row)
{
    CStatisticsChartDefinition* chart = GetChart(row);
    // A chart can only be found through setup_, so setup_ needs no test of its own and doc_ alone
    // is checked.
    if (!chart || !doc_)
        return false;
    // The dialog gets the counters of the event counter page now open; page 0 serves when no setup
    // view is found.
    int tab = 0, page = 0;
    if (CStatisticsSetupView* v = FindSetupView())
        v->GetCurrentPage(tab, page);
    const CStatisticsEventCounter* counters = setup_->GetEventCounter(sub_, page);
    // Stands in for the definitions when there is no model. Being static, it outlives the dialog
    // should that hold on to the reference.
    static const std::vector<CStatisticsCounterDefinition*> none;
    const CModelDefinition* model = doc_->GetSetup().GetModelDefinition();
    const std::vector<CStatisticsCounterDefinition*>* defs = model ? model->GetStatisticsCounterDefinitions() : nullptr;
    CStatisticsCustomizeViewDlg dialog(window());
    dialog.SetChart(*chart, counters, defs ? *defs : none);
    if (uikit::RunModal(dialog) != QDialog::Accepted)
        return false;
    *chart = dialog.GetChart();
    // The chart was overwritten in place, so the list still holds the same pointer and the row
    // count is unchanged; a redraw is enough.
    grid_->RedrawAll();
    MarkModified();
    return true;
}

void CStatisticsControlView::OnGntClicked()
{
    if (!initialised_)
        return;
    // The signal does not say which button was clicked, so the group is searched: with "GNTa#"
    // checked radio becomes 2. WithGnt is given the stored flags, not a fresh value, because the
    // other filters keep their bits there as well.
    int radio = 0;
    for (int i = 0; i < 4; ++i)
        if (gnt_[static_cast<std::size_t>(i)]->isChecked())
            radio = i;
    setup_->SetSubSetupOption(sub_, stats::WithGnt(setup_->GetSubSetupOption(sub_), radio));
    MarkModified();
}

void CStatisticsControlView::OnLevelClicked()
{
    if (!initialised_)
        return;
    stats::CountingMask mask;
    mask.flags = setup_->GetSubSetupOption(sub_);
    // The four boxes are stored together, as SetLevels builds flags and value from the whole set.
    bool checked[4];
    for (int i = 0; i < 4; ++i)
        checked[i] = levels_[static_cast<std::size_t>(i)]->isChecked();
    stats::SetLevels(mask, checked);
    setup_->SetSubSetupOption(sub_, mask.flags);
    // The requester ID uses this same filter value. The two do not collide, because the levels
    // show only for VME and the requester ID only for PCI-X and PCIe.
    setup_->SetFilterValue(sub_, mask.value);
    MarkModified();
}

void CStatisticsControlView::OnDirectionClicked()
{
    if (!initialised_)
        return;
    // Falls back to 2, "Both", when no button is checked.
    int radio = 2;
    for (int i = 0; i < 3; ++i)
        if (direction_[static_cast<std::size_t>(i)]->isChecked())
            radio = i;
    setup_->SetSubSetupOption(sub_, stats::WithDirection(setup_->GetSubSetupOption(sub_), radio));
    MarkModified();
}

void CStatisticsControlView::OnRequesterChanged()
{
    if (!initialised_)
        return;
    stats::CountingMask mask;
    mask.flags = setup_->GetSubSetupOption(sub_);
    // Runs at every keystroke, so a half-typed ID is stored as well; there is no separate step
    // that commits the field.
    stats::SetRequesterId(mask, requester_->text().toStdString());
    setup_->SetSubSetupOption(sub_, mask.flags);
    setup_->SetFilterValue(sub_, mask.value);
    MarkModified();
}

void CStatisticsControlView::OnAddressChanged()
{
    if (!initialised_)
        return;
    stats::CountingMask mask;
    // The stored flags go in first because SetAddressText works on the whole mask, and the flags
    // are written back along with the range.
    mask.flags = setup_->GetSubSetupOption(sub_);
    stats::SetAddressText(mask, address_->text().toStdString());
    setup_->SetAddressRangeStart(sub_, mask.low);
    setup_->SetAddressRangeEnd(sub_, mask.high);
    setup_->SetSubSetupOption(sub_, mask.flags);
    MarkModified();
}

void CStatisticsControlView::OnWideClicked()
{
    if (!initialised_)
        return;
    const bool wide = wide_->isChecked();
    // The text is converted before the mask changes, since setting a new mask refits the field's
    // text and could lose digits.
    const std::string text = stats::SwitchAddressWidth(address_->text().toStdString(), wide);
    address_->setInputMask(AddressQtMask(stats::AddressMask(wide)));
    address_->setText(QString::fromStdString(text));
    // setText does not emit textEdited, so the new range has to be stored by an explicit call.
    OnAddressChanged();
}

// Takes a point in this view's coordinates, from the view's own context menu event or mapped by
// the grid's event filter. The entries with id 0 are separators.
void CStatisticsControlView::ShowPopupMenu(const QPoint& point)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupCustomizeChart"));
    const auto run = [this](unsigned id) { OnCmdMsg(res::Id(id)); };
    uikit::AddCommandMenuItems(menu,
                               {
                                   {kCmdSelectAll, "&Select All"},
                                   {kCmdSelectNone, "Select &None"},
                                   {0, nullptr},
                                   {kCmdInsertChart, "&Insert Chart..."},
                                   {kCmdRenameChart, "&Rename Chart..."},
                                   {kCmdDeleteChart, "De&lete Chart"},
                                   {0, nullptr},
                                   {kCmdOptions, "&Options..."},
                                   {kCmdCustomize, "C&ustomize..."},
                               },
                               run);
    if (ChartMenuHookRef()) {
        // A hook receives the filled menu in place of showing it. The menu lives on this stack
        // frame, so the hook must be finished with it when it returns.
        ChartMenuHookRef()(menu);
        return;
    }
    menu.exec(mapToGlobal(point));
}

// Serves right clicks outside the grid's viewport; those inside are consumed by the grid's filter.
void CStatisticsControlView::contextMenuEvent(QContextMenuEvent* event) { ShowPopupMenu(event->pos()); }

void CStatisticsControlView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitColumns();
}

// Gives the 80 by 40 set in the constructor in place of the layout's larger hint, which would stop
// the splitter from making the row small.
QSize CStatisticsControlView::minimumSizeHint() const { return minimumSize(); }

// As high as the counting mask of this bus needs to show whole.
QSize CStatisticsControlView::sizeHint() const
{
    const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
    // The height is taken from the form itself because a scroll area limits its own hint. A form
    // 300 high with margins of 4 above and below gives 308.
    return {QWidget::sizeHint().width(), maskGroup_->sizeHint().height() + m.top() + m.bottom()};
}

std::string CStatisticsControlView::PrintHeading() const
{
    // The path is preferred and the title serves a document that has none; without a document the
    // heading begins with the colon.
    const std::string name = !doc_ ? std::string() : doc_->GetPathName().empty() ? doc_->GetTitle() : doc_->GetPathName();
    return name + " : Chart Definitions";
}

// Prints both columns and all rows to the device and returns the number of pages printed, or 0
// when the grid has none to print.
int CStatisticsControlView::Print(QPagedPaintDevice& device)
{
    grid_->PrintSetOption(uikit::GridPrint::kFrame, 0);
    grid_->PrintSetOption(uikit::GridPrint::kTopHeading, 1);
    grid_->PrintSetOption(uikit::GridPrint::kSideHeading, 0);
    // Counts through the margin options, so the left and bottom margin constants must stay the
    // ends of one consecutive run.
    for (int option = uikit::GridPrint::kLeftMargin; option <= uikit::GridPrint::kBottomMargin; ++option)
        grid_->PrintSetOption(option, 7);
    const int pages = grid_->PrintInit(&device, 0, 0, grid_->GetNumberCols() - 1, grid_->GetNumberRows() - 1);
    if (pages <= 0)
        return 0;
    printing_ = true;
    QPainter painter(&device);
    const QRect rect(0, 0, device.width(), device.height());
    const QString heading = QString::fromStdString(PrintHeading());
    int printed = 0;
    for (int page = 1; page <= pages; ++page) {
        // A new page is begun before each page but the first: three pages need two calls, and no
        // blank sheet follows the last.
        if (page > 1)
            device.newPage();
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, heading);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, QString::fromStdString(plat::Format("- %d -", page)));
        // PrintPage answers 0 for success. A page that fails still has its heading and number on
        // the device but is left out of the result.
        if (grid_->PrintPage(&painter, page) == 0)
            ++printed;
    }
    painter.end();
    printing_ = false;
    return printed;
}
