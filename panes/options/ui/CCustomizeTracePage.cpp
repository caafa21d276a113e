/*
 * Edits the trace views' options through settings_, the copy that the controls, the store and the
 * applier share. Initialize fills it, OnPageSetup loads the controls from it, and ReadControls
 * checks and collects them for ApplyStep and for a colour choice. One picker serves all colours:
 * the combo box index selects the entry it shows and the element of settings_.colors it changes.
 * Colours therefore enter settings_ when picked, other controls when read, and the store is
 * written on OK.
 */
#include "panes/options/ui/CCustomizeTracePage.h"

#include "panes/options/TraceOptionsStore.h"
#include "panes/options/ui/CColorPickerButton.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "uikit/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kPageId = 212;

// Builds a captioned row of radio buttons, with an optional widget after the last one. The number
// paired with each text becomes the button's id and is the very value kept in the settings, so
// OnPageSetup can find the button by value and ReadControls can store checkedId directly. The box
// is the buttons' parent; the button group only makes them exclusive and belongs to the page.
QButtonGroup* AddRadioGroup(QWidget* page, QVBoxLayout* layout, const QString& caption,
                            std::initializer_list<std::pair<const char*, int>> buttons, QWidget* extra = nullptr)
{
    auto* box = new QGroupBox(caption, page);
    auto* inner = new QHBoxLayout(box);
    auto* group = new QButtonGroup(page);
    for (const auto& [text, id] : buttons) {
        auto* b = new QRadioButton(QString::fromUtf8(text), box);
        group->addButton(b, id);
        inner->addWidget(b);
    }
    if (extra)
        inner->addWidget(extra);
    inner->addStretch();
    layout->addWidget(box);
    return group;
}

} // namespace

CCustomizeTracePage::CCustomizeTracePage(QWidget* parent)
    : CCustomizePage(QStringLiteral("Analyzer Trace"), QStringLiteral("Views"), kPageId,
                     QStringLiteral("Customize the analyzer trace views"), true)
{
    setParent(parent);
    auto* layout = new QVBoxLayout(this);
    fieldSwapping_ = new QCheckBox(tr("&Allow field swapping by drag and drop (not packet and lane view)"), this);
    scrollTracking_ = new QCheckBox(tr("&Display trace while scrolling"), this);
    layout->addWidget(fieldSwapping_);
    layout->addWidget(scrollTracking_);
    ballistic_ = AddRadioGroup(this, layout, tr("Ballistic Mouse Scrolling"),
                               {{"&Off", 0}, {"&Linear", 1}, {"&Squarded", 2}, {"&Qubed", 3}});
    // Created before the keyboard group because it is passed in to stand beside the "on" button.
    doublingKeys_ = new QLineEdit(this);
    doublingKeys_->setMaximumWidth(60);
    keyboard_ = AddRadioGroup(this, layout, tr("Ballistic Keyboard Scrolling"),
                              {{"O&ff", 0}, {"O&n, no of keys before the scroll speed is doubled:", 1}}, doublingKeys_);
    tooltipData_ = new QCheckBox(tr("Tooltip on trace data &cells"), this);
    tooltipBookMark_ = new QCheckBox(tr("Tooltip on named &bookmarks"), this);
    tooltipTraceField_ = new QCheckBox(tr("Tooltip on trace field &headers"), this);
    layout->addWidget(tooltipData_);
    layout->addWidget(tooltipBookMark_);
    layout->addWidget(tooltipTraceField_);

    auto* colours = new QHBoxLayout;
    colourCombo_ = new QComboBox(this);
    // The combo box must keep the order of TraceColourEntries, since its index is used unchanged
    // for both the entries and settings_.colors.
    for (const options::TraceColourEntry& e : options::TraceColourEntries())
        colourCombo_->addItem(QString::fromUtf8(e.text));
    picker_ = new CColorPickerButton(this);
    colours->addWidget(colourCombo_, 1);
    colours->addWidget(picker_);
    layout->addLayout(colours);

    auto* fonts = new QGridLayout;
    fontButton_ = new CFontPickerButton(tr("Fon&t..."), this);
    fontSample_ = new QLabel(this);
    ladderButton_ = new CFontPickerButton(tr("Ladd&er Font..."), this);
    ladderSample_ = new QLabel(this);
    for (CFontPickerButton* b : {fontButton_, ladderButton_})
        b->SetFixedPitchOnly(true);
    // The labels have to be attached before a font is set: SetFontInfo writes the sample only if
    // there is one, and a font picked in the dialog is dropped without it.
    fontButton_->SetBuddy(fontSample_);
    ladderButton_->SetBuddy(ladderSample_);
    fonts->addWidget(fontButton_, 0, 0);
    fonts->addWidget(fontSample_, 0, 1);
    fonts->addWidget(ladderButton_, 1, 0);
    fonts->addWidget(ladderSample_, 1, 1);
    fonts->setColumnStretch(1, 1);
    layout->addLayout(fonts);
    layout->addStretch();

    // Adding the first item selected it. Clearing the selection before the signal is connected
    // makes the first OnPageSetup a real change to 0, which then loads the picker.
    colourCombo_->setCurrentIndex(-1);
    connect(colourCombo_, &QComboBox::currentIndexChanged, this, [this](int entry) { OnColourEntry(entry); });
    connect(picker_, &CColorPickerButton::colourChosen, this, [this] { OnColourChosen(); });
}

// Fonts in the defaults are replaced by a plain FontInfo. The section goes into this class's own
// store_, key_ and applier_, which its methods test directly.
void CCustomizeTracePage::Initialize(const appbase::TraceOptions& defaults, plat::SettingsStore* store,
                                     const std::string& key, std::function<void()> applier)
{
    settings_ = defaults;
    settings_.font = appbase::FontInfo{};
    settings_.ladderFont = appbase::FontInfo{};
    store_ = store;
    key_ = key;
    applier_ = std::move(applier);
    if (key_.empty() || !store_)
        return;
    options::ReadTraceOptions(*store_, key_, settings_);
    if (applier_)
        applier_();
}

void CCustomizeTracePage::OnPageSetup()
{
    scrollTracking_->setChecked(settings_.scrollTracking != 0);
    fieldSwapping_->setChecked(settings_.fieldSwapping != 0);
    tooltipData_->setChecked(settings_.tooltipData != 0);
    tooltipBookMark_->setChecked(settings_.tooltipBookMark != 0);
    tooltipTraceField_->setChecked(settings_.tooltipTraceField != 0);
    // A value that matches no button id leaves the group's selection as it was.
    if (QAbstractButton* b = ballistic_->button(settings_.ballisticMode))
        b->setChecked(true);
    if (QAbstractButton* b = keyboard_->button(settings_.keyboardBallistic))
        b->setChecked(true);
    doublingKeys_->setText(QString::number(settings_.keyboardDoublingKeys));
    fontButton_->SetFontInfo(settings_.font);
    ladderButton_->SetFontInfo(settings_.ladderFont);
    // Setting the index the combo box already has sends no signal. On later setups the entry is
    // therefore loaded by a direct call, or the picker would keep a colour that settings_ may no
    // longer hold.
    if (colourCombo_->currentIndex() < 0)
        colourCombo_->setCurrentIndex(0);
    else
        OnColourEntry(colourCombo_->currentIndex());
}

// Checks the one field that can be wrong before it changes settings_, so a failure leaves the
// settings whole. For example, " 25 " is trimmed and accepted as 25, while "abc", "0" and "1001"
// bring up the message, move the focus to the field and return false.
bool CCustomizeTracePage::ReadControls()
{
    bool number = false;
    const int keys = doublingKeys_->text().trimmed().toInt(&number);
    if (!number || keys < 1 || keys > 1000) {
        uikit::MessageBox("Enter an integer between 1 and 1000.", {}, uikit::MB_ICONWARNING);
        doublingKeys_->setFocus();
        return false;
    }
    settings_.keyboardDoublingKeys = keys;
    settings_.scrollTracking = scrollTracking_->isChecked() ? 1 : 0;
    settings_.fieldSwapping = fieldSwapping_->isChecked() ? 1 : 0;
    settings_.tooltipData = tooltipData_->isChecked() ? 1 : 0;
    settings_.tooltipBookMark = tooltipBookMark_->isChecked() ? 1 : 0;
    settings_.tooltipTraceField = tooltipTraceField_->isChecked() ? 1 : 0;
    settings_.ballisticMode = ballistic_->checkedId();
    settings_.keyboardBallistic = keyboard_->checkedId();
    settings_.font = fontButton_->GetFontInfo();
    settings_.ladderFont = ladderButton_->GetFontInfo();
    return true;
}

// Index -1, meaning no selection, is ignored. The bound is the number of entries, so
// settings_.colors must be at least as long.
void CCustomizeTracePage::OnColourEntry(int entry)
{
    const auto& entries = options::TraceColourEntries();
    if (entry < 0 || entry >= static_cast<int>(entries.size()))
        return;
    picker_->SetDefaultColor(entries[static_cast<std::size_t>(entry)].fallback);
    picker_->SetColor(settings_.colors[static_cast<std::size_t>(entry)]);
}

// Takes the colour into settings_ without running the applier; the windows see it at the next
// ApplyStep. The other controls are read first, and an invalid key count stops the colour from
// being stored.
void CCustomizeTracePage::OnColourChosen()
{
    const int entry = colourCombo_->currentIndex();
    if (entry < 0 || entry >= static_cast<int>(settings_.colors.size()) || !ReadControls())
        return;
    settings_.colors[static_cast<std::size_t>(entry)] = picker_->GetColor();
}

// False keeps the dialog on the page, and neither the applier nor the store sees the rejected
// input.
bool CCustomizeTracePage::ApplyStep()
{
    if (!ReadControls())
        return false;
    if (applier_)
        applier_();
    return true;
}

bool CCustomizeTracePage::OnClosePage(bool ok)
{
    if (ok) {
        if (!ApplyStep())
            return false;
        if (!key_.empty() && store_)
            options::WriteTraceOptions(*store_, key_, settings_);
        return true;
    }
    // The applier runs after the reread because an earlier Apply may already have reached the
    // windows.
    if (!key_.empty() && store_) {
        // The stored values again; a font without its record is "Courier" 10 point.
        settings_.font = appbase::FontInfo{};
        settings_.ladderFont = appbase::FontInfo{};
        options::ReadTraceOptions(*store_, key_, settings_);
        if (applier_)
            applier_();
    }
    return true;
}
