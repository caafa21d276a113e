/*
 * Keeps the latest shares and shows them either on up to four needle meters or in a list. A reply
 * goes through the shares first and from there to the meters and the list, so both views read the
 * same state. ArrangeChildren is the one place that chooses the view, places the widgets and
 * builds the list rows; resizing, a title update and accepted options all end there. The board's
 * status is asked for afresh on each pass and not cached.
 */
#include "panes/busutil/ui/CBusUtilMeter.h"

#include "panes/busutil/ui/CBusUtilPropSheet.h"
#include "panes/busutil/ui/CBusUtilViewPropPg.h"
#include "panes/meters/MeterLayout.h"
#include "panes/meters/ui/C3DMeterCtrl.h"

#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

using busutil::CBusUtilShares;

CBusUtilMeter::CBusUtilMeter(plat::SettingsStore& store, std::string key, meters::MeterStatusSource status,
                             QWidget* parent)
    : QWidget(parent), store_(store), key_(std::move(key)), status_(std::move(status)) {
    // Any stored value but 1 falls back to the meter view.
    viewType_ = store_.GetDword(key_, "nViewType", 0) == 1 ? 1 : 0;
    showEfficiency_ = store_.GetDword(key_, "bEfficiency", 1) != 0;
    showUtilization_ = store_.GetDword(key_, "bUtilization", 1) != 0;
    showAll_ = store_.GetDword(key_, "bAll", 0) != 0;

    // All four meters exist from the start, even for a bus, so a change between bus and link only
    // hides or shows them. The pane owns them as their parent.
    for (int d = 0; d < 2; ++d) {
        for (int kind = 0; kind < 2; ++kind) {
            auto* meter = new C3DMeterCtrl(this);
            meter->setObjectName(kind == 0 ? "2107" : "2108");
            meter->SetStatusSource(status_);
            meter->SetRange(0, 100);
            meter->SetScaleDecimals(0);
            meter->SetValueDecimals(2);
            meter->SetUnits(kind == 0 ? "Utilization(%)" : "Efficiency(%)");
            meters_[d][kind] = meter;
        }
    }
    list_ = new QTreeWidget(this);
    list_->setObjectName("2109");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(2);
    list_->setHeaderLabels({"Bus Utilization Meter", "Value"});
    list_->header()->resizeSection(0, 150);
    list_->header()->resizeSection(1, 100);
    list_->hide();
}

meters::MeterStatus CBusUtilMeter::Status() const { return status_ ? status_() : meters::MeterStatus{}; }
bool CBusUtilMeter::IsConnected() const { return Status().Connected(); }
bool CBusUtilMeter::IsHostBusDevice() const { return Status().hostExerciser; }

void CBusUtilMeter::SetTitle(const std::string& title) {
    title_ = title;
    setWindowTitle(QString::fromStdString(title));
    // A dock widget shows its own title, so it is set too when it is the pane's direct parent.
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->setWindowTitle(QString::fromStdString(title));
}

void CBusUtilMeter::UpdateTitle() {
    SetTitle(CBusUtilShares::Title(Status()));
    ArrangeChildren();
}

void CBusUtilMeter::ShowDirection(int d) {
    const busutil::DirectionShares& s = shares_.Direction(d);
    for (int kind = 0; kind < 2; ++kind) {
        C3DMeterCtrl* meter = meters_[d][kind];
        meter->SetNeedleColor(s.needleColor);
        // The two flags have opposite senses, so equal values mean the meter is out of step: an
        // inactive meter with active shares gets SetInactive(false). A meter already in step is
        // left alone.
        if (meter->IsInactive() == s.active) meter->SetInactive(!s.active);
        meter->SetValue(kind == 0 ? s.utilization : s.efficiency);
    }
}

// A bus stops after direction 0 whatever directions says, so the second direction's shares stay as
// they were.
void CBusUtilMeter::ResetShown(bool link, std::uint32_t colour, bool active, int directions) {
    for (int d = 0; d < directions && (d == 0 || link); ++d) {
        shares_.Reset(d, colour, active);
        ShowDirection(d);
    }
}

// Safe to repeat, and needed whenever the size, the view settings or the bus type change, because
// the number of meters and rows depends on them.
void CBusUtilMeter::ArrangeChildren() {
    const meters::MeterStatus status = Status();
    const bool link = status.IsLink();
    SetTitle(CBusUtilShares::Title(status));
    const bool inactive = !status.Connected() || status.hostExerciser;
    // Done before either view is filled, so the list built below reads the cleared shares and not
    // those of the last connected board.
    if (inactive) ResetShown(link, busutil::kNeedleDarkBlue, false, 2);

    if (viewType_ == 1) {
        list_->setGeometry(rect());
        list_->clear();
        // The rows are created with empty values and belong to the list, so clear() has deleted
        // the previous ones. UpdateList fills the second column.
        for (const busutil::ShareRow& row : CBusUtilShares::Rows(link, showAll_))
            new QTreeWidgetItem(list_, {QString::fromStdString(row.label), QString()});
        UpdateList();
        list_->show();
        for (auto& direction : meters_)
            for (C3DMeterCtrl* meter : direction) meter->hide();
        return;
    }

    int count = (showUtilization_ ? 1 : 0) + (showEfficiency_ ? 1 : 0);
    for (auto& direction : meters_) {
        direction[0]->SetUnits("Utilization(%)");
        direction[1]->SetUnits("Efficiency(%)");
    }
    const int directions = link ? 2 : 1;
    // A link with both kinds shown gives 4 cells, a bus with one kind gives 1.
    count *= directions;
    for (int d = 0; d < directions; ++d)
        for (C3DMeterCtrl* meter : meters_[d]) {
            if (meter->IsInactive() != inactive) meter->SetInactive(inactive);
            // 0 for a bus, 1 for the link's Up and 2 for its Down.
            const int arrow = link ? d + 1 : 0;
            if (meter->GetDirection() != arrow) meter->SetDirection(arrow);
        }
    list_->hide();

    const meters::MeterRect client{0, 0, width(), height()};
    int index = 0;
    for (int d = 0; d < 2; ++d)
        for (int kind = 0; kind < 2; ++kind) {
            C3DMeterCtrl* meter = meters_[d][kind];
            const bool shown = d < directions && (kind == 0 ? showUtilization_ : showEfficiency_);
            if (!shown || count < 1) {
                meter->hide();
                continue;
            }
            // The index moves on for shown meters only, so no cell stays empty: a link with
            // efficiency alone has count 2, and Up takes cell 0 and Down cell 1.
            const meters::MeterRect r = meters::GetMeterRect(index++, count, client);
            meter->setGeometry(r.left, r.top, r.Width(), r.Height());
            meter->show();
            meter->update();
        }
}

// The reply is recorded and counted before the status is looked at, so replies that leave the
// shares unchanged count as well. The directions are shown again whatever Apply returns; unchanged
// shares simply repeat their values.
void CBusUtilMeter::OnUtilizationData(const busutil::UtilizationReply& reply) {
    lastReply_ = reply;
    ++replies_;
    const meters::MeterStatus status = Status();
    const int n = reply.directions == 2 ? 2 : 1;
    shares_.Apply(reply, status);
    for (int d = 0; d < n; ++d) ShowDirection(d);
    UpdateList();
}

void CBusUtilMeter::UpdateList() {
    if (viewType_ != 1) return;
    const meters::MeterStatus status = Status();
    const std::vector<busutil::ShareRow> rows = CBusUtilShares::Rows(status.IsLink(), showAll_);
    // Bounded by both lengths, because the status may have changed since the rows were built: 2
    // bus rows against 4 link rows stop after the second.
    for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
        const busutil::ShareRow& row = rows[static_cast<std::size_t>(i)];
        list_->topLevelItem(i)->setText(
            1, QString::fromStdString(CBusUtilShares::FormatPercent(shares_.Direction(row.direction).Get(row.share), status)));
    }
}

void CBusUtilMeter::OnOptions() {
    CBusUtilPropSheet sheet(this);
    // The sheet's size and page: a sibling of the pane's own settings key.
    const std::size_t cut = key_.rfind('\\');
    // The cut keeps the backslash: "A\BusUtilMeter" gives "A\BusUtilPropSheet", and a key without
    // a backslash gives the bare name.
    sheet.SetStateKey(store_, (cut == std::string::npos ? std::string() : key_.substr(0, cut + 1)) + "BusUtilPropSheet");
    CBusUtilViewPropPg& page = sheet.ViewPage();
    page.m_nViewType = viewType_;
    page.m_bUtilization = showUtilization_;
    page.m_bEfficiency = showEfficiency_;
    page.m_bAll = showAll_;
    page.LoadControls();
    // Cancelling leaves here, before a member or the store has changed.
    if (uikit::RunModal(sheet) != QDialog::Accepted) return;
    page.SaveControls();
    viewType_ = page.m_nViewType == 1 ? 1 : 0;
    showUtilization_ = page.m_bUtilization != 0;
    showEfficiency_ = page.m_bEfficiency != 0;
    showAll_ = page.m_bAll != 0;
    // The choice lasts beyond this run.
    store_.SetDword(key_, "nViewType", static_cast<std::uint32_t>(viewType_));
    store_.SetDword(key_, "bEfficiency", showEfficiency_ ? 1 : 0);
    store_.SetDword(key_, "bUtilization", showUtilization_ ? 1 : 0);
    store_.SetDword(key_, "bAll", showAll_ ? 1 : 0);
    // Rebuilds the rows as well, since showAll_ changes how many there are.
    ArrangeChildren();
}

void CBusUtilMeter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout depends on the widget's size, and the constructor does not arrange anything
    // itself.
    ArrangeChildren();
}

QMenu* CBusUtilMeter::MakeContextMenu() {
    auto* menu = new QMenu(this);
    // The menu deletes itself on closing, so a caller must not keep the pointer past that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction("&Options...", this, [this] { OnOptions(); });
    if (docking_)
        new uikit::DockingMenuItems(menu, this, docking_);
    return menu;
}

void CBusUtilMeter::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns at once, while the menu is still open, so nothing here may delete it.
    MakeContextMenu()->popup(event->globalPos());
}
