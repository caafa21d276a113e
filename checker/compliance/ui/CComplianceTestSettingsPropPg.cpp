/*
 * Edits the report options and the IUT's addresses and abilities, and moves them between the
 * controls, the profile, setup files and the run settings. All of them pass through values_:
 * ReadControls fills it from the widgets and ShowValues writes it back to them. UpdateForDevice
 * fits the controls to the selected device and bus type and then shows values_ again. Edits that
 * must survive such a refresh therefore have to be taken in with ReadControls first.
 */
#include "checker/compliance/ui/CComplianceTestSettingsPropPg.h"

#include "appbase/FrameServices.h"
#include "checker/compliance/ui/CComplianceTestPropSheet.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/ui/CResizableDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cinttypes>
#include <cstdio>

namespace compliance {

namespace {

// This is 2 to the power 32, the first address that doesn't fit in 32 bits, and the lowest start
// address the page accepts for 64 bit memory.
constexpr std::uint64_t k4G = 0x100000000ull;

// "%X" / "%I64X" as the page reads its texts: leading hexadecimal digits, 0 when none.
std::uint64_t ReadHex(const QString& text)
{
    // The type has to match the ll in the format, which std::uint64_t does not on platforms where
    // it is unsigned long. "1F" gives 31, "12G" stops at the G and gives 18, and an empty text
    // gives 0.
    unsigned long long v = 0;
    const std::string s = text.trimmed().toStdString();
    if (std::sscanf(s.c_str(), "%llX", &v) != 1)
        return 0;
    return v;
}

QLineEdit* HexEdit(QWidget* parent, int digits, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(digits);
    // For 8 digits the pattern is [0-9A-Fa-f]{0,8}, so an empty field is allowed too. The edit
    // owns the validator and deletes it.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,%1}").arg(digits)), edit));
    // Two digits of spare room are added: an 8 digit field is at least ten zeros wide.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('0'))));
    return edit;
}

} // namespace

CComplianceTestSettingsPropPg::CComplianceTestSettingsPropPg(CComplianceTestPropSheet& sheet)
    : uikit::PropertyPage(QStringLiteral("Settings")), sheet_(sheet)
{
    auto* layout = new QVBoxLayout(this);
    auto* logGroup = new QGroupBox(QStringLiteral("Test report"), this);
    auto* logGrid = new QGridLayout(logGroup);
    logGrid->addWidget(new QLabel(QStringLiteral("Log Path:"), logGroup), 0, 0);
    folder_ = new QLineEdit(logGroup);
    folder_->setObjectName(QStringLiteral("LogPath"));
    logGrid->addWidget(folder_, 0, 1);
    browse_ = new QPushButton(QStringLiteral("..."), logGroup);
    logGrid->addWidget(browse_, 0, 2);
    removeLogs_ = new QCheckBox(QStringLiteral("Remove old log directories and files on next run"), logGroup);
    showHtml_ = new QCheckBox(QStringLiteral("Show HTML test report automatically"), logGroup);
    logGrid->addWidget(removeLogs_, 1, 0, 1, 3);
    logGrid->addWidget(showHtml_, 2, 0, 1, 3);
    layout->addWidget(logGroup);

    auto* iutGroup = new QGroupBox(QStringLiteral("IUT"), this);
    auto* iutGrid = new QGridLayout(iutGroup);
    iut64_ = new QCheckBox(QStringLiteral("IUT is a 64 bit Data device"), iutGroup);
    master_ = new QCheckBox(QStringLiteral("IUT is a Master device"), iutGroup);
    iutGrid->addWidget(iut64_, 0, 0, 1, 2);
    iutGrid->addWidget(master_, 1, 0, 1, 2);
    ioLabel_ = new QLabel(QStringLiteral("IO BAR start address:"), iutGroup);
    mem32Label_ = new QLabel(QStringLiteral("32 bit Memory BAR start address:"), iutGroup);
    mem64Label_ = new QLabel(QStringLiteral("64 bit Memory BAR start address:"), iutGroup);
    io_ = HexEdit(iutGroup, 8, "IoBase");
    mem32_ = HexEdit(iutGroup, 8, "Mem32Base");
    mem64_ = HexEdit(iutGroup, 16, "Mem64Base");
    iutGrid->addWidget(ioLabel_, 2, 0);
    iutGrid->addWidget(io_, 2, 1);
    iutGrid->addWidget(mem32Label_, 3, 0);
    iutGrid->addWidget(mem32_, 3, 1);
    iutGrid->addWidget(mem64Label_, 4, 0);
    iutGrid->addWidget(mem64_, 4, 1);
    auto* cycleGroup = new QGroupBox(QStringLiteral("IUT Master cycles"), iutGroup);
    auto* cycleRow = new QVBoxLayout(cycleGroup);
    // The order is also the bit order in iutMasterCycles: Memory 1, I/O 2, Configuration 4,
    // Interrupt 8, Special 16. Reordering the names would change the meaning of stored profiles
    // and setup files.
    const char* names[] = {"Memory", "I/O", "Configuration", "Interrupt (IntAck)", "Special"};
    for (int i = 0; i < 5; ++i) {
        cycles_[i] = new QCheckBox(QString::fromLatin1(names[i]), cycleGroup);
        cycleRow->addWidget(cycles_[i]);
    }
    iutGrid->addWidget(cycleGroup, 0, 2, 5, 1);
    iutGrid->setColumnStretch(3, 1);
    layout->addWidget(iutGroup);
    layout->addStretch(1);

    CResizableDialog::AddToolTip(folder_, QStringLiteral("The path to the base directory where trace files and test "
                                                         "reports are saved "));
    CResizableDialog::AddToolTip(removeLogs_,
                                 QStringLiteral("Check to remove previous saved trace files and test reports "));
    CResizableDialog::AddToolTip(iut64_, QStringLiteral("Check if IUT has 64 bit AD bus"));
    CResizableDialog::AddToolTip(master_, QStringLiteral("Check if IUT can act as a Master device"));
    CResizableDialog::AddToolTip(io_, QStringLiteral("Specify start address of the IUT IO Base Address Register(s)"));
    CResizableDialog::AddToolTip(
        mem32_, QStringLiteral("Specify start address of the IUT 32 bit Memory Base Address Register(s)"));
    CResizableDialog::AddToolTip(
        mem64_, QStringLiteral("Specify start address of the IUT 64 bit Memory Base Address Register(s)"));
    CResizableDialog::AddToolTip(cycles_[0], QStringLiteral("Check item if IUT can do Memory cycles"));
    CResizableDialog::AddToolTip(cycles_[1], QStringLiteral("Check item if IUT can do I/O cycles"));
    CResizableDialog::AddToolTip(cycles_[2], QStringLiteral("Check item if IUT can do Configuration cycles"));
    CResizableDialog::AddToolTip(cycles_[3], QStringLiteral("Check item if IUT can do Interrupt (IntAck) cycles"));
    CResizableDialog::AddToolTip(cycles_[4], QStringLiteral("Check item if IUT can do Special cycles"));
    CResizableDialog::AddToolTip(cycleGroup, QStringLiteral("Select the cycles IUT can do as Master"));
    CResizableDialog::AddToolTip(showHtml_,
                                 QStringLiteral("Check to Show HTML report automatically after each test run"));

    // The filter lets the page see this field lose the focus without a subclass of the line edit.
    mem64_->installEventFilter(this);
    // The controls are read first because the refresh ends in ShowValues and would undo unsaved
    // edits. It is forced since the device is still the same. Qt sends clicked only for user
    // actions, so the setChecked calls in ShowValues don't lead back here.
    connect(master_, &QCheckBox::clicked, this, [this] {
        ReadControls();
        UpdateForDevice(true);
    });
    connect(browse_, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Log Path:"), folder_->text());
        // A cancelled folder dialog returns an empty string, and the old path stays.
        if (!folder.isEmpty())
            folder_->setText(folder);
    });
    // Loading comes last because it writes to the controls created above.
    LoadProfile();
}

std::string CComplianceTestSettingsPropPg::Section() const
{
    // Each bus type has its own section, so PCI and PCI-X settings don't overwrite each other.
    return sheet_.IsPcix() ? "ComplianceTestSetupInfoPCIX" : "ComplianceTestSetupInfoPCI";
}

bool CComplianceTestSettingsPropPg::eventFilter(QObject* watched, QEvent* event)
{
    // The page only watches: the event still goes on to the base class, so the edit handles its
    // focus loss as usual.
    if (watched == mem64_ && event->type() == QEvent::FocusOut)
        OnMem64FocusOut();
    return uikit::PropertyPage::eventFilter(watched, event);
}

void CComplianceTestSettingsPropPg::OnMem64FocusOut()
{
    const std::uint64_t v = ReadHex(mem64_->text());
    // "FFFFFFFF" is one below the limit and becomes "0000000100000000"; an empty field reads as 0
    // and becomes the same.
    if (v < k4G)
        mem64_->setText(QString::fromStdString(plat::Format("%016" PRIX64, k4G)));
}

void CComplianceTestSettingsPropPg::LoadProfile()
{
    appbase::IFrameServices& fs = appbase::FrameServices();
    const std::string s = Section();
    values_.reportFolder = fs.GetProfileString(s, "Report Directory", fs.GetComplianceFolder(false));
    values_.removeOldLogs = fs.GetProfileInt(s, "Remove old log files on run", 0);
    values_.showHtmlReport = fs.GetProfileInt(s, "Show HTML test report", 1);
    values_.iut64Bit = fs.GetProfileInt(s, "IUT is a 64 Bit device", 0);
    values_.iutMaster = fs.GetProfileInt(s, "IUT can act as Master", 0);
    values_.iutIoBase = fs.GetProfileInt(s, "IUT IO base start address", 0x80000000u);
    values_.iutMem32Base = fs.GetProfileInt(s, "IUT 32 Bit Memory base start address", 0xA0000000u);
    // The 64 bit address is kept as hexadecimal text, unlike the two 32 bit ones, which use the
    // integer calls.
    const std::string text = fs.GetProfileString(s, "IUT 64 Bit Memory base start address", "100000000");
    values_.iutMem64Base = ReadHex(QString::fromStdString(text));
    // Text without leading hexadecimal digits reads as 0 and is raised to the limit here as well.
    if (values_.iutMem64Base < k4G)
        values_.iutMem64Base = k4G;
    // The default of 31 has the lowest five bits set, so all five cycle boxes start checked.
    values_.iutMasterCycles = fs.GetProfileInt(s, "IUT Master Cycles", 31);
    ShowValues();
}

void CComplianceTestSettingsPropPg::ReadControls()
{
    values_.reportFolder = folder_->text().toStdString();
    values_.removeOldLogs = removeLogs_->isChecked() ? 1 : 0;
    values_.showHtmlReport = showHtml_->isChecked() ? 1 : 0;
    values_.iut64Bit = iut64_->isChecked() ? 1 : 0;
    values_.iutMaster = master_->isChecked() ? 1 : 0;
    // The field holds at most eight digits, so the cast to 32 bits loses nothing.
    values_.iutIoBase = static_cast<std::uint32_t>(ReadHex(io_->text()));
    values_.iutMem32Base = static_cast<std::uint32_t>(ReadHex(mem32_->text()));
    // UpdateForDevice blanks this field when it doesn't apply to the device. Keeping the old value
    // then means the address is back when a device that uses it is selected.
    if (!mem64_->text().isEmpty())
        values_.iutMem64Base = ReadHex(mem64_->text());
    std::uint32_t cycles = 0;
    // Box i sets bit i: Memory and Configuration checked give 1 + 4 = 5.
    for (int i = 0; i < 5; ++i)
        if (cycles_[i]->isChecked())
            cycles |= 1u << i;
    values_.iutMasterCycles = cycles;
}

void CComplianceTestSettingsPropPg::ShowValues()
{
    folder_->setText(QString::fromStdString(values_.reportFolder));
    removeLogs_->setChecked(values_.removeOldLogs != 0);
    showHtml_->setChecked(values_.showHtmlReport != 0);
    iut64_->setChecked(values_.iut64Bit != 0);
    master_->setChecked(values_.iutMaster != 0);
    // The addresses are written only to enabled fields, so a field that UpdateForDevice has
    // disabled and cleared stays blank.
    if (io_->isEnabled())
        io_->setText(QString::fromStdString(plat::Format("%08X", values_.iutIoBase)));
    if (mem32_->isEnabled())
        mem32_->setText(QString::fromStdString(plat::Format("%08X", values_.iutMem32Base)));
    if (mem64_->isEnabled())
        mem64_->setText(QString::fromStdString(plat::Format("%016" PRIX64, values_.iutMem64Base)));
    // The reverse of ReadControls: 5 checks boxes 0 and 2, and bits above the fifth are ignored.
    for (int i = 0; i < 5; ++i)
        cycles_[i]->setChecked((values_.iutMasterCycles >> i) & 1);
}

void CComplianceTestSettingsPropPg::SaveProfile()
{
    // The stored values are those on screen now, not those last loaded. The key names below must
    // match the ones in LoadProfile, or a setting falls back to its default.
    ReadControls();
    appbase::IFrameServices& fs = appbase::FrameServices();
    const std::string s = Section();
    fs.WriteProfileString(s, "Report Directory", values_.reportFolder);
    fs.WriteProfileInt(s, "Remove old log files on run", values_.removeOldLogs);
    fs.WriteProfileInt(s, "Show HTML test report", values_.showHtmlReport);
    fs.WriteProfileInt(s, "IUT is a 64 Bit device", values_.iut64Bit);
    fs.WriteProfileInt(s, "IUT can act as Master", values_.iutMaster);
    fs.WriteProfileInt(s, "IUT IO base start address", values_.iutIoBase);
    fs.WriteProfileInt(s, "IUT 32 Bit Memory base start address", values_.iutMem32Base);
    fs.WriteProfileString(s, "IUT 64 Bit Memory base start address", mem64_->text().toStdString());
    fs.WriteProfileInt(s, "IUT Master Cycles", values_.iutMasterCycles);
}

CompCheckRunSettings CComplianceTestSettingsPropPg::FillRunSettings()
{
    ReadControls();
    CompCheckRunSettings r;
    r.reportFolder = values_.reportFolder;
    // The folder ends in its separator.
    if (!r.reportFolder.empty() && r.reportFolder.back() != '/')
        r.reportFolder += '/';
    r.removeOldLogFiles = values_.removeOldLogs != 0;
    r.showHtmlReport = values_.showHtmlReport != 0;
    r.iut64BitDevice = values_.iut64Bit != 0;
    r.iutCanMaster = values_.iutMaster != 0;
    r.ioStart = values_.iutIoBase;
    r.memoryStart = values_.iutMem32Base;
    r.memory64Start = values_.iutMem64Base;
    r.masterCycleCapability = values_.iutMasterCycles;
    return r;
}

// Without force, coming back to the page with the same device selected leaves unsaved edits as
// they are.
void CComplianceTestSettingsPropPg::OnSetActive() { UpdateForDevice(false); }

void CComplianceTestSettingsPropPg::UpdateForDevice(bool force)
{
    const int index = sheet_.GetSelectedDevice();
    CompCheckDeviceInfo device;
    // With no valid device the address fields are blanked and the IUT controls disabled, while the
    // report options stay usable. Resetting lastDevice_ to -1 makes the next valid device count as
    // new and get a full update.
    if (index < 0 || !sheet_.GetDeviceInfo(index, device)) {
        for (QLineEdit* e : {io_, mem32_, mem64_}) {
            e->clear();
            e->setEnabled(false);
        }
        for (QWidget* w : {static_cast<QWidget*>(ioLabel_), static_cast<QWidget*>(mem32Label_),
                           static_cast<QWidget*>(mem64Label_), static_cast<QWidget*>(iut64_),
                           static_cast<QWidget*>(master_)})
            w->setEnabled(false);
        for (QCheckBox* c : cycles_)
            c->setEnabled(false);
        lastDevice_ = -1;
        return;
    }
    // A repeated call for the same device ends here, because the ShowValues at the end would
    // replace what the user has typed.
    if (index == lastDevice_ && !force)
        return;
    lastDevice_ = index;
    const HwInfo_T hw = appbase::FrameServices().GetHwInfo();
    const bool pcix = sheet_.IsPcix();
    iut64_->setVisible(!pcix);
    // Bit 1 of the capability flags tells whether the hardware can do 64 bit. Without it the
    // stored choice is cleared too, so the disabled box can't stay checked and reach the run
    // settings.
    const bool capable64 = (hw.capabilityFlags & 2u) != 0;
    iut64_->setEnabled(capable64);
    if (!capable64)
        values_.iut64Bit = 0;
    master_->setEnabled(true);
    io_->setEnabled(true);
    // Bit 0 of barKinds stands for I/O, bits 1 and 2 for memory, and bit 2 alone for 64 bit
    // memory. A value of 5 lights all three labels, a value of 2 only the 32 bit one. The I/O and
    // 32 bit fields stay editable either way; just their labels follow the device.
    ioLabel_->setEnabled((device.barKinds & 1) != 0);
    mem32_->setEnabled(true);
    mem32Label_->setEnabled((device.barKinds & 6) != 0);
    const bool has64 = (device.barKinds & 4) != 0;
    // On PCI-X the 64 bit field is open even if the device has no such BAR, and then only its
    // label is greyed.
    mem64_->setEnabled(pcix || has64);
    if (!mem64_->isEnabled())
        mem64_->clear();
    mem64Label_->setEnabled(has64);
    // This looks at values_ and not at the check box, so a caller reacting to a click must run
    // ReadControls first.
    for (QCheckBox* c : cycles_)
        c->setEnabled(values_.iutMaster != 0);
    ShowValues();
}

SettingsPageBlock CComplianceTestSettingsPropPg::MakeBlock()
{
    // Reading the controls here lets a saved setup file include edits that haven't reached the
    // profile yet.
    ReadControls();
    return values_;
}

void CComplianceTestSettingsPropPg::ApplyBlock(const SettingsPageBlock& block)
{
    values_ = block;
    // This call is needed although UpdateForDevice also shows the values: with no device selected
    // that method returns early, and the report options from the block would not appear. The
    // forced update then fills the address fields that it has enabled.
    ShowValues();
    UpdateForDevice(true);
}

} // namespace compliance
