#include "trace/ui/CTraceInfoDlg.h"

#include "appbase/FrameServices.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kTraceInfoDlgSection = "TraceInfoDlg";

QCheckBox* MakeTraceInfoBox(QWidget* parent, QVBoxLayout* layout, const char* text, int id)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::number(id));
    layout->addWidget(box);
    return box;
}

} // namespace

CTraceInfoDlg::CTraceInfoDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Trace Info"));
    auto* layout = new QVBoxLayout(this);
    setupBox_ = MakeTraceInfoBox(this, layout, "Show &Setup used to capture trace", 2028);
    hwInfoBox_ = MakeTraceInfoBox(this, layout, "Show &Hardware info when trace was captured", 2029);
    stampsBox_ = MakeTraceInfoBox(this, layout, "Show &Time/Voltage/Temperature stamps", 2030);
    fileInfoBox_ = MakeTraceInfoBox(this, layout, "Show Trace File Info", 2156);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CTraceInfoDlg::DoModal()
{
    appbase::IFrameServices& services = appbase::FrameServices();
    showSetup = static_cast<int>(services.GetProfileInt(kTraceInfoDlgSection, "Setup", std::uint32_t(showSetup)));
    showHwInfo = static_cast<int>(services.GetProfileInt(kTraceInfoDlgSection, "HwInfo", std::uint32_t(showHwInfo)));
    showStamps = static_cast<int>(services.GetProfileInt(kTraceInfoDlgSection, "Stamps", std::uint32_t(showStamps)));
    showFileInfo =
        static_cast<int>(services.GetProfileInt(kTraceInfoDlgSection, "FileInfo", std::uint32_t(showFileInfo)));
    setupBox_->setChecked(showSetup != 0);
    hwInfoBox_->setChecked(showHwInfo != 0);
    stampsBox_->setChecked(showStamps != 0);
    fileInfoBox_->setChecked(showFileInfo != 0);
    SetupToolTips();
    return uikit::RunModal(*this);
}

void CTraceInfoDlg::EndDialog(int result) { done(result); }

void CTraceInfoDlg::accept()
{
    showSetup = setupBox_->isChecked() ? 1 : 0;
    showHwInfo = hwInfoBox_->isChecked() ? 1 : 0;
    showStamps = stampsBox_->isChecked() ? 1 : 0;
    showFileInfo = fileInfoBox_->isChecked() ? 1 : 0;
    appbase::IFrameServices& services = appbase::FrameServices();
    services.WriteProfileInt(kTraceInfoDlgSection, "Setup", std::uint32_t(showSetup));
    services.WriteProfileInt(kTraceInfoDlgSection, "HwInfo", std::uint32_t(showHwInfo));
    services.WriteProfileInt(kTraceInfoDlgSection, "Stamps", std::uint32_t(showStamps));
    services.WriteProfileInt(kTraceInfoDlgSection, "FileInfo", std::uint32_t(showFileInfo));
    QDialog::accept();
}

void CTraceInfoDlg::SetupToolTips()
{
    if (!appbase::FrameServices().GetDialogToolTips())
        return;
    // No texts of their own exist for these boxes: each shows what it adds.
    setupBox_->setToolTip(QStringLiteral("Opens the analyzer setup that captured the trace"));
    hwInfoBox_->setToolTip(QStringLiteral("Shows the hardware the trace was captured with"));
    stampsBox_->setToolTip(QStringLiteral("Shows the time, voltage and temperature stamps of the capture"));
    fileInfoBox_->setToolTip(QStringLiteral("Shows the header of the trace file"));
}
