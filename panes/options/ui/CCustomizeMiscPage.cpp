/*
 * Edits two list sizes and a set of on/off options that are held as numbers. Initialize takes the
 * defaults, overlays the stored values and applies them; OnPageSetup copies the settings into the
 * widgets. OnClosePage with OK checks the counts, copies everything back, applies and then stores.
 * Until that point edits live in the widgets alone.
 */
#include "panes/options/ui/CCustomizeMiscPage.h"

#include "panes/options/ui/PageControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Lays out one line that reads as a sentence around a narrow edit, such as "Recent file list
// contains: [ ] files". The edit takes any text here; its value is checked when the page closes.
// The caption is its buddy, so the mnemonic moves the focus to the edit.
QLineEdit* AddCountRow(QWidget* parent, QVBoxLayout* layout, const QString& before, const QString& after)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(before, parent);
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(60);
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit);
    row->addWidget(new QLabel(after, parent));
    row->addStretch();
    layout->addLayout(row);
    return edit;
}

// Any nonzero value shows as checked, but Checked gives back only 1 or 0, so a stored 2 becomes 1
// after OK.
void SetCheck(QCheckBox* box, std::uint32_t value) { box->setChecked(value != 0); }
std::uint32_t Checked(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

} // namespace

CCustomizeMiscPage::CCustomizeMiscPage(QWidget* parent)
    : CCustomizePage(QStringLiteral("Miscellaneous"), QStringLiteral("User Interface"), 185, QString(), false)
{
    setParent(parent);
    // The values before the frame's set-up step passes its defaults.
    settings_.menuTakeEntireRow = 0;
    auto* layout = new QVBoxLayout(this);
    QVBoxLayout* menu = nullptr;
    // AddGroup hands back the new group's layout through its last argument, and the rows that
    // follow go into that layout.
    optionsui::AddGroup(this, layout, tr("Menu"), &menu);
    menuRow_ = optionsui::AddCheck(this, menu, tr("Menubar takes entire &row or column"));
    recentWindows_ = AddCountRow(this, menu, tr("&Window menu contains:"), tr("windows"));
    recentFiles_ = AddCountRow(this, menu, tr("Recent &file list contains:"), tr("files"));
    QVBoxLayout* full = nullptr;
    optionsui::AddGroup(this, layout, tr("Full Screen"), &full);
    hideMenu_ = optionsui::AddCheck(this, full, tr("Hide &Menu"));
    hideTaskbar_ = optionsui::AddCheck(this, full, tr("Hide Windows &Taskbar (no application swapping possible)"));
    hideMti_ = optionsui::AddCheck(this, full, tr("T&urn Tabbed MDI temporary off"));
    escKey_ = optionsui::AddCheck(this, full, tr("Enable &ESC to exit from Full Screen mode"));
    QVBoxLayout* dialogs = nullptr;
    optionsui::AddGroup(this, layout, tr("Dialogs"), &dialogs);
    toolTips_ = optionsui::AddCheck(this, dialogs, tr("&Show Tooltips"));
    QVBoxLayout* sounds = nullptr;
    optionsui::AddGroup(this, layout, tr("Sounds"), &sounds);
    beepChar_ = optionsui::AddCheck(this, sounds, tr("&Beep when illegal characters typed"));
    beepSelection_ = optionsui::AddCheck(this, sounds, tr("Bee&p when read only objects are selected"));
    layout->addStretch();
}

void CCustomizeMiscPage::Initialize(const options::MiscOptions& defaults, plat::SettingsStore* store,
                                    const std::string& key, Applier applier)
{
    // The defaults go in before the read and are what the page holds if there is no section; in
    // that case the function returns before running the applier.
    settings_ = defaults;
    // Adapts an applier that takes the options to the base class's form without arguments. It
    // reads settings_ at each run, so it passes the current values, and an empty applier is
    // skipped.
    SetSection(store, key, [this, applier = std::move(applier)] {
        if (applier)
            applier(settings_);
    });
    if (!HasSection())
        return;
    options::ReadMiscOptions(Store(), Key(), settings_);
    RunApplier();
}

void CCustomizeMiscPage::OnPageSetup()
{
    SetCheck(menuRow_, settings_.menuTakeEntireRow);
    recentWindows_->setText(QString::number(settings_.recentWindows));
    recentFiles_->setText(QString::number(settings_.recentFiles));
    SetCheck(hideMenu_, settings_.hideMenu);
    SetCheck(hideTaskbar_, settings_.hideWindowsTaskbar);
    SetCheck(hideMti_, settings_.hideMTI);
    SetCheck(escKey_, settings_.escKey);
    SetCheck(toolTips_, settings_.dialogToolTips);
    SetCheck(beepChar_, settings_.beepChar);
    SetCheck(beepSelection_, settings_.beepSelection);
}

// Returning false makes the dialog stay open on this page. Since both counts are read before the
// first assignment, a bad file count does not leave a new window count behind in settings_.
bool CCustomizeMiscPage::OnClosePage(bool ok)
{
    if (!ok)
        return true;
    // Both counts are checked before anything is taken.
    const std::optional<int> windows = optionsui::ReadCountEdit(recentWindows_, options::kRecentWindowsRange);
    // An empty result means that the edit held no acceptable count.
    if (!windows)
        return false;
    const std::optional<int> files = optionsui::ReadCountEdit(recentFiles_, options::kRecentFilesRange);
    if (!files)
        return false;
    settings_.recentWindows = static_cast<std::uint32_t>(*windows);
    settings_.recentFiles = static_cast<std::uint32_t>(*files);
    settings_.menuTakeEntireRow = Checked(menuRow_);
    settings_.hideMenu = Checked(hideMenu_);
    settings_.hideWindowsTaskbar = Checked(hideTaskbar_);
    settings_.hideMTI = Checked(hideMti_);
    settings_.escKey = Checked(escKey_);
    settings_.dialogToolTips = Checked(toolTips_);
    settings_.beepChar = Checked(beepChar_);
    settings_.beepSelection = Checked(beepSelection_);
    // Must follow all the copies above, because the applier is handed settings_ as it stands.
    RunApplier();
    if (HasSection())
        options::WriteMiscOptions(Store(), Key(), settings_);
    return true;
}
