// The field-pattern page of the search sheet.

#include "search/ui/CSearchPropPg.h"

#include "model/CModelDefinition.h"
#include "search/CSearchSetup.h"
#include "search/ui/CSearchGrid.h"
#include "uikit/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Radio order of the start-from group.
constexpr const char* kStartTexts[] = {"&X-Marker", "&Y-Marker", "&Z-Marker", "B&eginning of Trace",
                                       "Beginning of &View", "&Trigger / Halt Position"};
}

CSearchPropPg::CSearchPropPg(CSearchSheetHost host, QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Events"), parent), host_(std::move(host))
{
    auto* layout = new QVBoxLayout(this);
    grid_ = new CSearchGrid(this);
    layout->addWidget(grid_, 1);
    auto* row = new QHBoxLayout;
    auto* from = new QGroupBox(QStringLiteral("Start from"), this);
    auto* fromLayout = new QGridLayout(from);
    start_ = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kStartTexts[i]), from);
        start_->addButton(radio, i);
        fromLayout->addWidget(radio, i % 3, i / 3);
    }
    row->addWidget(from);
    auto* direction = new QGroupBox(QStringLiteral("Search Direction"), this);
    auto* dirLayout = new QVBoxLayout(direction);
    up_ = new QRadioButton(QStringLiteral("&Up"), direction);
    down_ = new QRadioButton(QStringLiteral("&Down"), direction);
    dirLayout->addWidget(up_);
    dirLayout->addWidget(down_);
    wrap_ = new QCheckBox(this);
    dirLayout->addWidget(wrap_);
    row->addWidget(direction);
    auto* buttons = new QVBoxLayout;
    find_ = new QPushButton(QStringLiteral("&Find"), this);
    find_->setDefault(true);
    mark_ = new QPushButton(QStringLiteral("&Mark All"), this);
    show_ = new QPushButton(QStringLiteral("&Show Matches"), this);
    hide_ = new QPushButton(QStringLiteral("&Hide Matches"), this);
    reset_ = new QPushButton(QStringLiteral("&Reset"), this);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {find_, mark_, show_, hide_, reset_, close_})
        buttons->addWidget(b);
    row->addLayout(buttons);
    layout->addLayout(row);
    start_->button(0)->setChecked(true);
    down_->setChecked(true);
    connect(find_, &QPushButton::clicked, this, [this] { Search(searchsheet::kKindFind); });
    connect(mark_, &QPushButton::clicked, this, [this] { Search(searchsheet::kKindMarkAll); });
    connect(show_, &QPushButton::clicked, this, [this] { Search(searchsheet::kKindShow); });
    connect(hide_, &QPushButton::clicked, this, [this] { Search(searchsheet::kKindHide); });
    connect(reset_, &QPushButton::clicked, this, [this] {
        if (host_.search)
            host_.search(searchsheet::kKindReset, {});
    });
    connect(close_, &QPushButton::clicked, this, [this] { emit CloseRequested(); });
    connect(up_, &QRadioButton::toggled, this, [this] { UpdateLabels(); });
    UpdateLabels();
}

void CSearchPropPg::UpdateLabels()
{
    const searchsheet::DirectionLabels labels = searchsheet::LabelsFor(down_->isChecked());
    start_->button(searchsheet::kFromBeginning)->setText(QString::fromStdString(labels.beginning));
    start_->button(searchsheet::kFromView)->setText(QString::fromStdString(labels.view));
    wrap_->setText(QString::fromStdString(labels.wrap));
}

void CSearchPropPg::EnableControls(bool on)
{
    grid_->setEnabled(on);
    for (QAbstractButton* b : start_->buttons())
        b->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(up_), static_cast<QWidget*>(down_), static_cast<QWidget*>(wrap_),
                       static_cast<QWidget*>(find_), static_cast<QWidget*>(mark_), static_cast<QWidget*>(reset_)})
        w->setEnabled(on);
    const bool matches = on && searchsheet::MatchButtonsEnabled(host_.waveform && host_.waveform());
    show_->setEnabled(matches);
    hide_->setEnabled(matches);
}

void CSearchPropPg::Bind()
{
    bound_ = true;
    CSearchSetup* setup = host_.setup ? host_.setup() : nullptr;
    searchsheet::TitleFacts facts;
    facts.viewBound = static_cast<bool>(host_.setup);
    facts.hasSetup = setup != nullptr;
    facts.linkTrace = host_.linkTrace;
    if (setup) {
        facts.busType = setup->GetBusType();
        facts.busName = setup->GetModelDefinition() ? setup->GetModelDefinition()->GetBusName() : std::string();
        facts.modeName = setup->GetName();
        facts.viewType = setup->GetViewType();
    }
    titleText_ = searchsheet::PageTitle(facts);
    grid_->SetSetup(setup);
    EnableControls(setup != nullptr);
    if (setup) {
        (setup->GetSearchDirection() == 1 ? up_ : down_)->setChecked(true);
        SetStartFrom(setup->GetStartFrom());
        wrap_->setChecked(setup->GetWrapAround() != 0);
    }
    UpdateLabels();
    emit TitleChanged(QString::fromStdString(titleText_));
}

void CSearchPropPg::Unbind()
{
    host_ = CSearchSheetHost{};
    bound_ = false;
    titleText_ = searchsheet::PageTitle(searchsheet::TitleFacts{});
    grid_->SetSetup(nullptr);
    EnableControls(false);
    emit TitleChanged(QString::fromStdString(titleText_));
}

int CSearchPropPg::GetStartFrom() const
{
    return start_->checkedId() < 0 ? 0 : start_->checkedId();
}

void CSearchPropPg::SetStartFrom(int startFrom)
{
    if (QAbstractButton* b = start_->button(startFrom))
        b->setChecked(true);
}

void CSearchPropPg::SetDirection(int direction)
{
    if (CSearchSetup* setup = host_.setup ? host_.setup() : nullptr)
        setup->SetSearchDirection(direction);
    (direction == 1 ? up_ : down_)->setChecked(true);
    UpdateLabels();
}

void CSearchPropPg::StoreControls(CSearchSetup& setup) const
{
    setup.SetSearchDirection(up_->isChecked() ? 1 : 0);
    setup.SetStartFrom(GetStartFrom());
    setup.SetWrapAround(wrap_->isChecked() ? 1 : 0);
}

bool CSearchPropPg::OnKillActive()
{
    // The setup bound last: the view may be going already.
    if (CSearchSetup* setup = grid_->GetSetup())
        StoreControls(*setup);
    return true;
}

void CSearchPropPg::Search(int kind)
{
    CSearchSetup* setup = host_.setup ? host_.setup() : nullptr;
    if (!setup)
        return;
    StoreControls(*setup);
    setup->SetUsePatterns(1);
    const std::vector<bool> checked = grid_->CheckedRows();
    bool any = false;
    for (bool on : checked)
        any = any || on;
    if (!any) {
        uikit::MessageBox(searchsheet::kNoPatternsText, {}, uikit::MB_OK, this);
        return;
    }
    if (host_.search)
        host_.search(kind, checked);
    // The host may have moved the start (markers following a find).
    if (CSearchSetup* after = host_.setup ? host_.setup() : nullptr)
        SetStartFrom(after->GetStartFrom());
    if (!pinned)
        emit CloseRequested();
}
