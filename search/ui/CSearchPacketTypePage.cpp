/*
 * Shows the packet types of the bound trace in a check-box grid and turns the choice into a search
 * block. SetTrace loads grid and controls from the setup; user edits then live only in the widgets
 * until Commit writes them back. Commit runs before a rebind, before each search and when the page
 * loses activation, so the setup is current whenever it is read or left. bound_ and setup_
 * together guard this: without both, nothing is stored or searched.
 */
#include "search/ui/CSearchPacketTypePage.h"

#include "search/CSearchSetup.h"
#include "search/ui/CSearchPacketTypeGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CSearchPacketTypePage::CSearchPacketTypePage(CSearchSetup* setup, const Trace* trace, bool packetSupported,
                                             QWidget* parent)
    : QWidget(parent), packetSupported_(packetSupported)
{
    auto* layout = new QVBoxLayout(this);
    grid_ = new CSearchPacketTypeGrid(this);
    layout->addWidget(grid_, 1);

    auto* row = new QHBoxLayout;
    auto* dirBox = new QGroupBox(tr("Direction"), this);
    auto* dirLayout = new QHBoxLayout(dirBox);
    direction_ = new QButtonGroup(this);
    auto* up = new QRadioButton(tr("&Up"), dirBox);
    auto* down = new QRadioButton(tr("&Down"), dirBox);
    // The ids are the direction values the setup stores, 1 for up and 0 for down, so checkedId
    // needs no translation.
    direction_->addButton(up, 1);
    direction_->addButton(down, 0);
    down->setChecked(true);
    dirLayout->addWidget(up);
    dirLayout->addWidget(down);
    row->addWidget(dirBox);

    auto* streamBox = new QGroupBox(tr("Stream Direction"), this);
    auto* streamLayout = new QHBoxLayout(streamBox);
    stream_ = new QButtonGroup(this);
    const char* streams[] = {"Downstream", "Upstream", "&Both"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(tr(streams[i]), streamBox);
        // The index doubles as the stored stream direction: 0 downstream, 1 upstream, 2 both.
        stream_->addButton(b, i);
        streamLayout->addWidget(b);
    }
    stream_->button(2)->setChecked(true);
    row->addWidget(streamBox);
    wrap_ = new QCheckBox(tr("&Wrap Around"), this);
    row->addWidget(wrap_);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    const struct { const char* text; int kind; } actions[] = {
        {"&Find", 1}, {"&Hide Matches", 2}, {"&Show Matches", 3}, {"&Mark All", 4}};
    for (const auto& a : actions) {
        auto* b = new QPushButton(tr(a.text), this);
        const int kind = a.kind;
        connect(b, &QPushButton::clicked, this, [this, kind] { Search(kind, 0); });
        buttons->addWidget(b);
        buttons_.push_back(b);
    }
    layout->addLayout(buttons);
    // Comes last because it touches each control made above. Its titleChanged goes out before a
    // caller can connect, so the first title has to be fetched with GetTitle.
    SetTrace(trace, setup);
}

void CSearchPacketTypePage::EnableControls(bool on)
{
    for (QAbstractButton* b : direction_->buttons())
        b->setEnabled(on);
    for (QAbstractButton* b : stream_->buttons())
        b->setEnabled(on);
    wrap_->setEnabled(on);
    for (QPushButton* b : buttons_)
        b->setEnabled(on);
}

// The setup bound before must still be alive here, since the page's values are written into it.
void CSearchPacketTypePage::SetTrace(const Trace* trace, CSearchSetup* setup)
{
    // Has to run before trace_, counts_ and setup_ change: Commit reads the grid's states against
    // the old table and counts.
    if (bound_ && setup_)
        Commit();
    bound_ = trace != nullptr;
    if (trace)
        trace_ = *trace;
    setup_ = setup;
    if (bound_ && setup_) {
        counts_ = searchpacket::ReadTypeCounts(trace_.table, trace_.counts);
        searchpacket::CPacketTypeStates states;
        const auto layout = searchpacket::BindPacketTypes(trace_.table, counts_, *setup_, states);
        grid_->Fill(layout, states);
        grid_->SetSH_NumberCols(0);
        grid_->GotoCell(0, 0);
        grid_->FitRowHeightToFont();
        grid_->BestFit(0, grid_->GetNumberCols() - 1, grid_->GetNumberRows());
        direction_->button(setup_->GetSearchDirection() == 1 ? 1 : 0)->setChecked(true);
        // A stored value outside 0 to 2 has no button; the previous choice then stays.
        if (QAbstractButton* b = stream_->button(setup_->GetStreamDirection()))
            b->setChecked(true);
        wrap_->setChecked(setup_->GetWrapAround() != 0);
        EnableControls(true);
    } else {
        grid_->Clear();
        EnableControls(false);
    }
    title_ = searchpacket::PacketPageTitle(bound_, setup_ != nullptr, packetSupported_, trace_.busName);
    emit titleChanged(QString::fromStdString(title_));
}

bool CSearchPacketTypePage::IsUpSelected() const { return direction_->checkedId() == 1; }
bool CSearchPacketTypePage::GetWrap() const { return wrap_->isChecked(); }
void CSearchPacketTypePage::SetWrap(bool wrap) { wrap_->setChecked(wrap); }

// A value other than 1 checks Down. SetDirection(2) hands 2 to the setup, and the next Commit
// replaces it with 0.
void CSearchPacketTypePage::SetDirection(int direction)
{
    if (!bound_ || !setup_)
        return;
    setup_->SetSearchDirection(direction);
    direction_->button(direction != 1 ? 0 : 1)->setChecked(true);
}

void CSearchPacketTypePage::Commit()
{
    searchpacket::StoreSelection(trace_.table, counts_, grid_->States(), *setup_);
    setup_->SetSearchDirection(IsUpSelected() ? 1 : 0);
    // checkedId is -1 when no button is checked; that is stored as 2, both directions.
    setup_->SetStreamDirection(stream_->checkedId() < 0 ? 2 : stream_->checkedId());
    setup_->SetWrapAround(wrap_->isChecked() ? 1 : 0);
}

void CSearchPacketTypePage::OnKillActive()
{
    if (bound_ && setup_)
        Commit();
}

void CSearchPacketTypePage::Search(int kind, std::uint32_t start)
{
    if (!bound_ || !setup_)
        return;
    // The block is built from the setup, not from the widgets, so the edits must be in it first.
    Commit();
    // The field-pattern page sets 1 here before its own searches.
    setup_->SetUsePatterns(0);
    emit searchRequested(kind, searchpacket::BuildPacketSearchBlock(*setup_, grid_->GetNumberCols(), start));
}
