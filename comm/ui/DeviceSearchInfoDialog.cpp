/*
 * Shows a modeless wait box with a progress bar that keeps cycling while a device search runs. The
 * constructor starts the timer and shows the box; each timeout calls Step, which reflects elapsed
 * time and not the progress of the search. Closing or rejecting the box only posts a cancel
 * command to the message bus.
 */
#include "comm/ui/DeviceSearchInfoDialog.h"

#include "comm/CommDispatcher.h"
#include "platform/MessageBus.h"
#include "resources/StringTable.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kStep = 10;   // the default step of a progress bar of 0 to 100
}

CDeviceSearchInfoDialog::CDeviceSearchInfoDialog(QWidget* parent, plat::MessageBus* bus)
    : QDialog(parent), bus_(bus) {
    setObjectName(QStringLiteral("DeviceSearchInfoDialog"));
    setWindowTitle(QStringLiteral("Searching"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    row->addWidget(icon);
    std::string_view text = res::LoadString(res::Id(25008));
    // The box still says something useful when the string table has no entry.
    if (text.empty()) text = "Wait while searching for devices!";
    text_ = new QLabel(QString::fromUtf8(text.data(), static_cast<int>(text.size())), this);
    text_->setObjectName(QStringLiteral("Text"));
    row->addWidget(text_, 1);
    layout->addLayout(row);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    // Never a sliver of a window: the least size of every window of the program.
    setMinimumSize(200, 100);
    timer_ = new QTimer(this);
    timer_->setInterval(kTimerPeriodMs);
    connect(timer_, &QTimer::timeout, this, &CDeviceSearchInfoDialog::Step);
    timer_->start();
    show();
}

QString CDeviceSearchInfoDialog::Text() const { return text_->text(); }

void CDeviceSearchInfoDialog::Step() {
    const int next = progress_->value() + kStep;
    // Going past 100 starts over at 0: eleven steps make a full cycle, about 2.75 seconds at 250
    // ms each.
    progress_->setValue(next > progress_->maximum() ? progress_->minimum() : next);
}

void CDeviceSearchInfoDialog::RequestCancel() {
    (bus_ ? *bus_ : plat::MessageBus::Main()).Post(plat::WM_COMMAND, kCmdCancelScan, 0);
}

void CDeviceSearchInfoDialog::closeEvent(QCloseEvent* event) {
    // The box stays until the dispatcher, told to cancel, destroys it.
    event->ignore();
    RequestCancel();
}

// Escape ends up here. The base version is deliberately not called, since it would hide the box
// while the search still runs.
void CDeviceSearchInfoDialog::reject() { RequestCancel(); }
