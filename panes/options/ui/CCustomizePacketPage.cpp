/*
 * Shows a two-level tree of packet view items and lets the user give each a text and a background
 * colour. Rows are numbered straight through the tree, and that number indexes both colour lists
 * and is stored in each item. Picking a colour changes settings_ and repaints the item at once,
 * while the applier runs only at the apply step or on closing. A marker value stands for the
 * system's colour and is turned into a real one just for display.
 */
#include "panes/options/ui/CCustomizePacketPage.h"

#include "panes/options/PacketOptionsStore.h"
#include "panes/options/ui/CColorPickerButton.h"
#include "uikit/ColorRef.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

CCustomizePacketPage::CCustomizePacketPage(QWidget* parent)
    : CCustomizePage(QStringLiteral("PCI Express Packet View Colors"), QStringLiteral("Views"), 367, QString(), true)
{
    setParent(parent);
    auto* grid = new QGridLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    textPicker_ = new CColorPickerButton(this);
    backPicker_ = new CColorPickerButton(this);
    for (CColorPickerButton* picker : {textPicker_, backPicker_}) {
        picker->setToolTip(tr("Choose color for the select object"));
        picker->setMinimumSize(64, 28);
        picker->setIconSize(QSize(40, 18));
    }
    defaults_ = new QPushButton(tr("Default Colors"), this);
    grid->addWidget(tree_, 0, 0, 6, 1);
    grid->addWidget(new QLabel(tr("Text Color"), this), 0, 1);
    grid->addWidget(textPicker_, 1, 1);
    grid->addWidget(new QLabel(tr("Background Color"), this), 2, 1);
    grid->addWidget(backPicker_, 3, 1);
    grid->addWidget(defaults_, 4, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        // The item carries its row number, so the choice needs no search through the tree.
        selectedRow_ = item->data(0, Qt::UserRole).toInt();
        UpdatePickers();
    });
    connect(textPicker_, &CColorPickerButton::colourChosen, this, [this] {
        // A negative row would turn into a huge number here, so the one comparison below catches
        // both ends of the range.
        const auto row = static_cast<std::size_t>(selectedRow_);
        if (row >= settings_.textColours.size())
            return;
        settings_.textColours[row] = textPicker_->GetColor();
        if (QTreeWidgetItem* item = tree_->currentItem())
            PaintItem(item, row);
    });
    connect(backPicker_, &CColorPickerButton::colourChosen, this, [this] {
        const auto row = static_cast<std::size_t>(selectedRow_);
        if (row >= settings_.backColours.size())
            return;
        settings_.backColours[row] = backPicker_->GetColor();
        if (QTreeWidgetItem* item = tree_->currentItem())
            PaintItem(item, row);
    });
    connect(defaults_, &QPushButton::clicked, this, [this] { OnDefaultColors(); });
}

void CCustomizePacketPage::Initialize(const appbase::PacketOptions& defaults, plat::SettingsStore* store,
                                      const std::string& key, std::function<void()> applier)
{
    defaultColours_ = defaults;
    // One default per row; a missing one is the system's colour.
    const std::size_t rows = options::PacketRowCount(defaults.tree);
    // Makes each list exactly as long as the tree has rows: with 5 rows and 3 given colours the
    // last two become the system colour, and surplus colours are cut off.
    defaultColours_.textColours.resize(rows, options::kSystemColour);
    defaultColours_.backColours.resize(rows, options::kSystemColour);
    settings_ = defaultColours_;
    SetSection(store, key, std::move(applier));
    if (!HasSection())
        return;
    options::ReadPacketColours(Store(), Key(), defaultColours_, settings_);
    RunApplier();
}

// Looks up the palette on each call and leaves the marker in the settings, so a row on the system
// colour is not pinned to one fixed value.
std::uint32_t CCustomizePacketPage::ShownTextColour(std::uint32_t colour) const
{
    return options::IsSystemColour(colour) ? uikit::ColorToRef(QApplication::palette().color(QPalette::WindowText))
                                           : colour;
}

std::uint32_t CCustomizePacketPage::ShownBackColour(std::uint32_t colour) const
{
    return options::IsSystemColour(colour) ? uikit::ColorToRef(QApplication::palette().color(QPalette::Button))
                                           : colour;
}

void CCustomizePacketPage::PaintItem(QTreeWidgetItem* item, std::size_t row)
{
    if (row < settings_.textColours.size())
        item->setForeground(0, uikit::ColorFromRef(ShownTextColour(settings_.textColours[row])));
    if (row < settings_.backColours.size())
        item->setBackground(0, uikit::ColorFromRef(ShownBackColour(settings_.backColours[row])));
}

// Numbers the rows depth first: the groups {A, B, C} and {D} give A 0, B 1, C 2 and D 3. The first
// name of a group is its parent item. This order must agree with the colour lists, or items would
// show and change each other's colours.
void CCustomizePacketPage::OnPageSetup()
{
    tree_->clear();
    std::size_t row = 0;
    for (const auto& group : settings_.tree) {
        // An empty group has no name for a parent item and uses up no row number.
        if (group.empty())
            continue;
        auto* root = new QTreeWidgetItem(tree_, QStringList{QString::fromStdString(group.front())});
        root->setData(0, Qt::UserRole, static_cast<int>(row));
        PaintItem(root, row++);
        for (std::size_t j = 1; j < group.size(); ++j) {
            auto* child = new QTreeWidgetItem(root, QStringList{QString::fromStdString(group[j])});
            child->setData(0, Qt::UserRole, static_cast<int>(row));
            PaintItem(child, row++);
        }
    }
    tree_->expandAll();
    if (tree_->topLevelItemCount() > 0)
        tree_->scrollToItem(tree_->topLevelItem(0), QAbstractItemView::PositionAtTop);
    selectedRow_ = 0;
    UpdatePickers();
}

// Both pickers get displayable colours for the default as well as the current value, since they
// are not meant to show the system marker itself. A row outside either list leaves them as they
// are.
void CCustomizePacketPage::UpdatePickers()
{
    const auto row = static_cast<std::size_t>(selectedRow_);
    if (row >= settings_.textColours.size() || row >= settings_.backColours.size())
        return;
    textPicker_->SetDefaultColor(ShownTextColour(defaultColours_.textColours[row]));
    textPicker_->SetColor(ShownTextColour(settings_.textColours[row]));
    backPicker_->SetDefaultColor(ShownBackColour(defaultColours_.backColours[row]));
    backPicker_->SetColor(ShownBackColour(settings_.backColours[row]));
}

// Takes over the two colour lists and leaves the tree names alone, then repaints the existing
// items by their stored row numbers. The views keep their colours until the next apply step.
void CCustomizePacketPage::OnDefaultColors()
{
    settings_.textColours = defaultColours_.textColours;
    settings_.backColours = defaultColours_.backColours;
    for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* root = tree_->topLevelItem(g);
        PaintItem(root, static_cast<std::size_t>(root->data(0, Qt::UserRole).toInt()));
        for (int c = 0; c < root->childCount(); ++c)
            PaintItem(root->child(c), static_cast<std::size_t>(root->child(c)->data(0, Qt::UserRole).toInt()));
    }
    UpdatePickers();
}

bool CCustomizePacketPage::ApplyStep()
{
    // There is nothing to collect from the widgets, because the pickers write to settings_ as soon
    // as a colour is chosen.
    RunApplier();
    return true;
}

bool CCustomizePacketPage::OnClosePage(bool ok)
{
    if (ok) {
        if (!ApplyStep())
            return false;
        if (HasSection())
            options::WritePacketColours(Store(), Key(), settings_);
        return true;
    }
    // Picked colours are in settings_ even if "Apply" was not used, so Cancel has to read the
    // stored ones back, with the defaults at hand, and apply them.
    if (HasSection()) {
        options::ReadPacketColours(Store(), Key(), defaultColours_, settings_);
        RunApplier();
    }
    return true;
}
