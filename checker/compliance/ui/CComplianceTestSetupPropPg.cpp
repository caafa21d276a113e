/*
 * Runs the page on which a device, a PCI revision and a set of tests are chosen. The profile is
 * the source for a rebuild: ReloadTests reads device, repeat flag, revision and stored item
 * indices, then makes items_, the tree and nodes_, which share one index. SaveProfile writes the
 * same keys back, and ApplyBlock fills them from a setup file block, so a reload has to follow
 * before the page shows that block. testsLoaded_ tells whether items and tree match; saving and
 * the description pane depend on it. FillDevices must run before ReloadTests for a stored device
 * to be picked in the box.
 */
#include "checker/compliance/ui/CComplianceTestSetupPropPg.h"

#include "appbase/FrameServices.h"
#include "checker/compliance/ComplianceDeviceScan.h"
#include "checker/compliance/ui/CComplianceTestPropSheet.h"
#include "grid/CCheckStates.h"
#include "grid/ui/CBATtree.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/ui/CResizableDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <functional>

namespace compliance {

namespace {
// Indexed by revision number, 0 to 2. The texts become part of profile section names, so changing
// one would cut users off from the selections stored under the old name.
constexpr const char* kRevisionNames[] = {"2.2 Tests", "2.3 Tests", "3.0 Tests"};
}

// Builds the widgets and connects the signals but loads nothing: devices come with FillDevices,
// tests and stored values with ReloadTests.
CComplianceTestSetupPropPg::CComplianceTestSetupPropPg(CComplianceTestPropSheet& sheet)
    : uikit::PropertyPage(QStringLiteral("Setup")), sheet_(sheet)
{
    auto* layout = new QVBoxLayout(this);
    auto* deviceGroup = new QGroupBox(QStringLiteral("Device selection"), this);
    auto* deviceGrid = new QGridLayout(deviceGroup);
    deviceBox_ = new QComboBox(deviceGroup);
    deviceBox_->setObjectName(QStringLiteral("DeviceBox"));
    deviceBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    deviceGrid->addWidget(deviceBox_, 0, 0, 1, 4);
    auto* vendorLabel = new QLabel(QStringLiteral("Vendor:"), deviceGroup);
    vendorId_ = new QLabel(deviceGroup);
    vendorName_ = new QLabel(deviceGroup);
    auto* deviceLabel = new QLabel(QStringLiteral("Device:"), deviceGroup);
    deviceId_ = new QLabel(deviceGroup);
    deviceName_ = new QLabel(deviceGroup);
    auto* functionLabel = new QLabel(QStringLiteral("Function:"), deviceGroup);
    function_ = new QLabel(deviceGroup);
    vendorId_->setObjectName(QStringLiteral("VendorId"));
    vendorName_->setObjectName(QStringLiteral("VendorName"));
    deviceId_->setObjectName(QStringLiteral("DeviceId"));
    deviceName_->setObjectName(QStringLiteral("DeviceName"));
    function_->setObjectName(QStringLiteral("FunctionNo"));
    deviceGrid->addWidget(vendorLabel, 1, 0);
    deviceGrid->addWidget(vendorId_, 1, 1);
    deviceGrid->addWidget(vendorName_, 1, 2, 1, 2);
    deviceGrid->addWidget(deviceLabel, 2, 0);
    deviceGrid->addWidget(deviceId_, 2, 1);
    deviceGrid->addWidget(deviceName_, 2, 2, 1, 2);
    deviceGrid->addWidget(functionLabel, 3, 0);
    deviceGrid->addWidget(function_, 3, 1);
    deviceGrid->setColumnStretch(3, 1);
    layout->addWidget(deviceGroup);

    auto* row = new QHBoxLayout;
    repeatBox_ = new QCheckBox(QStringLiteral("&Repeat test request when test fails"), this);
    row->addWidget(repeatBox_);
    row->addStretch(1);
    auto* revisionGroup = new QGroupBox(QStringLiteral("PCI Spec. Rev."), this);
    auto* revisionRow = new QHBoxLayout(revisionGroup);
    auto* buttons = new QButtonGroup(this);
    const char* captions[] = {"2.2", "2.3", "3.0"};
    // The array index is the revision number used by specRevision_, the profile and
    // kRevisionNames: 0 is 2.2, 1 is 2.3 and 2 is 3.0. Captions and names must stay in the same
    // order.
    for (int i = 0; i < 3; ++i) {
        revision_[i] = new QRadioButton(QString::fromLatin1(captions[i]), revisionGroup);
        revisionRow->addWidget(revision_[i]);
        buttons->addButton(revision_[i], i);
    }
    row->addWidget(revisionGroup);
    layout->addLayout(row);
    note_ = new QLabel(QStringLiteral("Note: This setting applies for the PCI part of the PCI-X test suite. All other "
                                      "PCI-X tests are done in accordance with the PCI-X Spec. Rev. 1.0b"),
                       this);
    note_->setWordWrap(true);
    // Hidden until ReloadTests finds the sheet in PCI-X mode, where the revision covers just the
    // PCI part of the suite.
    note_->hide();
    layout->addWidget(note_);

    auto* split = new QSplitter(Qt::Vertical, this);
    tree_ = new grid::CBATtree(split);
    tree_->setObjectName(QStringLiteral("TestTree"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumHeight(160);
    description_ = new QPlainTextEdit(split);
    description_->setObjectName(QStringLiteral("Description"));
    description_->setReadOnly(true);
    split->addWidget(tree_);
    split->addWidget(description_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    CResizableDialog::AddToolTip(tree_, QStringLiteral("Test tree"));
    CResizableDialog::AddToolTip(description_,
                                 QStringLiteral("Gives a description of the selected test in the test tree"));
    CResizableDialog::AddToolTip(vendorLabel, QStringLiteral("Vendor id and name"));
    CResizableDialog::AddToolTip(vendorId_, QStringLiteral("Vendor id"));
    CResizableDialog::AddToolTip(vendorName_, QStringLiteral("Vendor name"));
    CResizableDialog::AddToolTip(deviceLabel, QStringLiteral("Device id and name"));
    CResizableDialog::AddToolTip(deviceId_, QStringLiteral("Device id"));
    CResizableDialog::AddToolTip(deviceName_, QStringLiteral("Device name"));
    CResizableDialog::AddToolTip(functionLabel, QStringLiteral("Device function number"));
    CResizableDialog::AddToolTip(deviceGroup, QStringLiteral("Device selection information"));
    CResizableDialog::AddToolTip(deviceBox_, QStringLiteral("Select a device to act as IUT during compliance test"));
    CResizableDialog::AddToolTip(repeatBox_, QStringLiteral("Check to repeat test on fail"));
    CResizableDialog::AddToolTip(
        revisionGroup, QStringLiteral("Select the PCI spec. rev. to be used when running the Compliace Checker"));
    CResizableDialog::AddToolTip(revision_[0], QStringLiteral("Use PCI spec. rev. 2.2 during test"));
    CResizableDialog::AddToolTip(revision_[1], QStringLiteral("Use PCI spec. rev. 2.3 during test"));
    CResizableDialog::AddToolTip(revision_[2], QStringLiteral("Use PCI spec. rev. 3.0 during test"));

    // filling_ marks changes made by the page itself, which must not reach the sheet as a user's
    // choice. A negative index means that the box has no current entry.
    connect(deviceBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || index < 0)
            return;
        ShowDevice(index);
        sheet_.SetSelectedDevice(index);
    });
    connect(repeatBox_, &QCheckBox::toggled, this, [this](bool on) { repeat_ = on; });
    // Listens to clicks, not to toggles, so that ShowValues can set the buttons without starting
    // another save and reload.
    connect(buttons, &QButtonGroup::idClicked, this, [this](int) { OnRevisionClicked(); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelection(); });
}

std::string CComplianceTestSetupPropPg::Section() const
{
    return sheet_.IsPcix() ? "ComplianceTestSetupInfoPCIX" : "ComplianceTestSetupInfoPCI";
}

// Gives each revision its own sub-section, since stored tests are item indices and the item list
// is loaded per revision. Revision 1 in PCI-X mode gives "ComplianceTestSetupInfoPCIX\2.3 Tests";
// a number outside 0 to 2 falls back to the name of revision 0.
std::string CComplianceTestSetupPropPg::RevisionSection(int revision) const
{
    return Section() + "\\" + kRevisionNames[revision >= 0 && revision <= 2 ? revision : 0];
}

void CComplianceTestSetupPropPg::FillDevices()
{
    // Clearing the box and adding the first entry both change the current index. Without the flag
    // the sheet's selected device would be overwritten here, before it is read below.
    filling_ = true;
    deviceBox_->clear();
    for (int i = 0; i < sheet_.GetDeviceCount(); ++i)
        deviceBox_->addItem(QString::fromStdString(sheet_.FormatDeviceEntry(i)));
    filling_ = false;
    const int selected = sheet_.GetSelectedDevice();
    if (selected >= 0 && selected < deviceBox_->count()) {
        filling_ = true;
        deviceBox_->setCurrentIndex(selected);
        filling_ = false;
        // Called directly because the box's own handler is held off by filling_ while the index is
        // set.
        ShowDevice(selected);
    }
}

void CComplianceTestSetupPropPg::ShowDevice(int index)
{
    CompCheckDeviceInfo d;
    // Without device information the labels are emptied, so that the details of the device shown
    // before do not stay next to a different entry.
    if (!sheet_.GetDeviceInfo(index, d)) {
        for (QLabel* l : {vendorId_, vendorName_, deviceId_, deviceName_, function_})
            l->clear();
        return;
    }
    vendorId_->setText(QString::fromStdString(plat::Format("0x%x", d.vendorId)));
    vendorName_->setText(QString::fromStdString(d.vendorName));
    deviceId_->setText(QString::fromStdString(plat::Format("0x%x", d.deviceId)));
    deviceName_->setText(QString::fromStdString(d.deviceName));
    function_->setText(QString::number(d.functionNo));
}

// Empties items_, nodes_ and the tree together. The tree deletes its nodes, so the pointers in
// nodes_ must not outlive this call.
void CComplianceTestSetupPropPg::ClearTests()
{
    items_.clear();
    nodes_.clear();
    tree_->clear();
    testsLoaded_ = false;
}

// Returns null for an index out of range and also for an item that got no node in the tree plan.
QTreeWidgetItem* CComplianceTestSetupPropPg::NodeOf(int itemIndex) const
{
    return itemIndex >= 0 && static_cast<std::size_t>(itemIndex) < nodes_.size()
               ? nodes_[static_cast<std::size_t>(itemIndex)]
               : nullptr;
}

// Rebuilds the page from the profile in a fixed order: device, repeat flag and revision, then the
// stored indices of that revision, then the scripts, and last the tree. Both failure paths leave
// the tests cleared and testsLoaded_ false, yet still show the repeat flag and revision just read.
bool CComplianceTestSetupPropPg::ReloadTests()
{
    // Reset before the tree is touched, so that OnTreeSelection ignores changes of the current
    // node while nodes are removed and made.
    testsLoaded_ = false;
    appbase::IFrameServices& fs = appbase::FrameServices();
    const std::string section = Section();
    const bool pcix = sheet_.IsPcix();
    note_->setVisible(pcix);
    ClearTests();

    int device = static_cast<int>(fs.GetProfileInt(section, "Selected Device Index", 0));
    // A stored index may come from a run with more devices: 3 with two devices present gives way
    // to the sheet's own selection.
    if (device < 0 || device >= sheet_.GetDeviceCount())
        device = sheet_.GetSelectedDevice();
    // Checked against the box as well, whose entries come from FillDevices. With an empty box
    // neither the page nor the sheet changes its device.
    if (device >= 0 && device < deviceBox_->count()) {
        filling_ = true;
        deviceBox_->setCurrentIndex(device);
        filling_ = false;
        ShowDevice(device);
        sheet_.SetSelectedDevice(device);
    }
    repeat_ = fs.GetProfileInt(section, "Repeat", 0) != 0;
    specRevision_ = static_cast<int>(fs.GetProfileInt(section, "PCI Spec rev", 0));
    if (specRevision_ < 0 || specRevision_ > 2)
        specRevision_ = 0;

    const std::string sub = RevisionSection(specRevision_);
    std::vector<int> selected;
    // The cap keeps a damaged count in the profile from causing an almost endless loop. An entry
    // that is missing reads as 0xFFFFFFFF, which becomes -1 and is no item's index.
    const std::uint32_t selectedCount = std::min<std::uint32_t>(fs.GetProfileInt(sub, "No Selected Tests", 0), 100000);
    for (std::uint32_t i = 0; i < selectedCount; ++i)
        selected.push_back(static_cast<int>(fs.GetProfileInt(sub, plat::Format("Test%03d", static_cast<int>(i)), 0xFFFFFFFFu)));
    std::vector<int> expanded;
    const std::uint32_t expandedCount =
        std::min<std::uint32_t>(fs.GetProfileInt(sub, "No Selected Expanded Tests", 0), 100000);
    for (std::uint32_t i = 0; i < expandedCount; ++i)
        expanded.push_back(
            static_cast<int>(fs.GetProfileInt(sub, plat::Format("ExpandedTest%03d", static_cast<int>(i)), 0xFFFFFFFFu)));

    const bool debug = fs.AreDebugCommandsEnabled();
    std::string error;
    std::vector<CCompTestItem> items;
    // Loads into a local list, so a failure part of the way through leaves no half-filled items_
    // behind.
    if (!LoadTests(plat::ProgramFolder(), pcix, specRevision_,
                   [this](const std::string& id) { return sheet_.GetTestDescription(id); }, items, error)) {
        ClearTests();
        description_->setPlainText(debug ? QStringLiteral("Implemented Tests: 0") : QString());
        ShowValues();
        if (!error.empty())
            sheet_.MessageBox(error, "Compliance Checker", kBoxOk, kIconWarning);
        return false;
    }
    // Has to happen before planning, because the plan's item numbers are positions in items_ and
    // are used below to index nodes_.
    items_ = std::move(items);

    std::vector<TestTreeNode> plan;
    const bool planned = PlanTestTree(items_, selected, plan);
    nodes_.assign(items_.size(), nullptr);
    std::vector<QTreeWidgetItem*> made;
    int implemented = 0;
    tree_->setUpdatesEnabled(false);
    for (const TestTreeNode& node : plan) {
        // A node names its parent by position in the plan, and made grows in that same order, so a
        // parent must come before its children. For example, parent 0 stands for made[0], the
        // first node created.
        QTreeWidgetItem* item = node.parent < 0 ? new QTreeWidgetItem(tree_)
                                                : new QTreeWidgetItem(made[static_cast<std::size_t>(node.parent)]);
        item->setText(0, QString::fromStdString(node.text));
        // The item index travels with the node. Restoring and saving the expanded nodes and
        // showing a description all read it back from this role.
        item->setData(0, Qt::UserRole, node.item);
        tree_->InitCheckState(item, 1);   // made unchecked; the operations below set it
        made.push_back(item);
        nodes_[static_cast<std::size_t>(node.item)] = item;
        if (node.implemented) {
            ++implemented;
            tree_->SetCheckState(item, grid::CCheckStates::kCheck, grid::CCheckStates::kUnavailable, true);
            tree_->SetCheckState(item, node.checked ? grid::CCheckStates::kCheck : grid::CCheckStates::kUncheck,
                                 grid::CCheckStates::kUnavailable, true);
        } else {
            tree_->SetCheckState(item, grid::CCheckStates::kUnavailable, grid::CCheckStates::kUnavailable, true);
        }
    }
    tree_->setUpdatesEnabled(true);
    // A failed plan may still have produced some nodes. They are dropped again, while the count of
    // implemented tests reached so far is kept for the debug text.
    if (!planned) {
        ClearTests();
        description_->setPlainText(debug ? QString::fromStdString(plat::Format("Implemented Tests: %d", implemented))
                                         : QString());
        ShowValues();
        return false;
    }
    // The expanded nodes, the root first and then depth-first.
    std::function<void(QTreeWidgetItem*)> expand = [&](QTreeWidgetItem* node) {
        if (std::find(expanded.begin(), expanded.end(), node->data(0, Qt::UserRole).toInt()) != expanded.end())
            node->setExpanded(true);
        for (int i = 0; i < node->childCount(); ++i)
            expand(node->child(i));
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        expand(tree_->topLevelItem(i));
    if (tree_->topLevelItemCount() > 0)
        tree_->scrollToItem(tree_->topLevelItem(0), QAbstractItemView::PositionAtTop);
    // Set once items_, nodes_ and tree agree; from here on SaveProfile may write and
    // OnTreeSelection may answer.
    testsLoaded_ = true;
    ShowValues();
    description_->setPlainText(debug ? QString::fromStdString(plat::Format("Implemented Tests: %d", implemented))
                                     : QString());
    return true;
}

// Brings the controls in line with repeat_ and specRevision_. Setting the repeat box can fire its
// handler, which just stores the same value again. Qt ignores unchecking the checked button of an
// exclusive group, but checking the wanted one releases it, so the loop works in either direction.
void CComplianceTestSetupPropPg::ShowValues()
{
    repeatBox_->setChecked(repeat_);
    for (int i = 0; i < 3; ++i)
        revision_[i]->setChecked(i == specRevision_);
}

// Copies the tree's check marks into the items' Selected fields. Returns false and changes nothing
// when no tests are loaded or the tree is empty.
bool CComplianceTestSetupPropPg::UpdateSelection()
{
    if (!testsLoaded_ || tree_->topLevelItemCount() == 0)
        return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        CCompTestItem& item = items_[i];
        // Items of other types are headings for this purpose and keep their Selected value.
        if (item.Type != 3)
            continue;
        QTreeWidgetItem* node = nodes_[i];
        // A test without a node, or with Implemented other than 1, is stored as not selected
        // whatever the tree shows.
        item.Selected = node && tree_->IsChecked(node) && item.Implemented == 1 ? 1 : 0;
    }
    return true;
}

// Refreshes the items from the tree first, which is why it is not const. The result is in
// ascending item order: with the tests at 2, 5 and 7 and the last two checked, it is 5, 7. Without
// loaded tests it is empty.
std::vector<int> CComplianceTestSetupPropPg::GetSelectedTestIndices()
{
    std::vector<int> out;
    if (!UpdateSelection())
        return out;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Type == 3 && items_[i].Implemented == 1 && items_[i].Selected)
            out.push_back(static_cast<int>(i));
    return out;
}

// Reads the items alone, without consulting the tree, and includes tests that are not implemented.
std::vector<int> CComplianceTestSetupPropPg::GetAllTestIndices() const
{
    std::vector<int> out;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Type == 3)
            out.push_back(static_cast<int>(i));
    return out;
}

// The revision the tests were loaded for; a click on a revision button
// reloads them (OnRevisionClicked), so the buttons never lead.
int CComplianceTestSetupPropPg::GetRunRevision() { return specRevision_; }

std::vector<int> CComplianceTestSetupPropPg::ExpandedItems() const
{
    std::vector<int> out;
    // Goes into collapsed nodes too, so an expanded group below a collapsed parent is remembered
    // and comes back expanded.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        if (node->isExpanded())
            out.push_back(node->data(0, Qt::UserRole).toInt());
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        walk(tree_->topLevelItem(i));
    return out;
}

void CComplianceTestSetupPropPg::SaveProfile()
{
    // After a failed load the tree is empty; writing then would replace the stored selection with
    // nothing.
    if (!testsLoaded_)
        return;
    appbase::IFrameServices& fs = appbase::FrameServices();
    const std::string section = Section();
    fs.WriteProfileInt(section, "Selected Device Index", static_cast<std::uint32_t>(sheet_.GetSelectedDevice()));
    fs.WriteProfileInt(section, "Repeat", repeat_ ? 1 : 0);
    fs.WriteProfileInt(section, "PCI Spec rev", static_cast<std::uint32_t>(specRevision_));
    const std::string sub = RevisionSection(specRevision_);
    const std::vector<int> selected = GetSelectedTestIndices();
    // The count decides how many entries count on reading. Going from five tests to two leaves
    // Test002 to Test004 as they were, and the reader stops before them. Numbers have at least
    // three digits, such as Test007, and reader and writer must use the same format.
    fs.WriteProfileInt(sub, "No Selected Tests", static_cast<std::uint32_t>(selected.size()));
    for (std::size_t i = 0; i < selected.size(); ++i)
        fs.WriteProfileInt(sub, plat::Format("Test%03d", static_cast<int>(i)), static_cast<std::uint32_t>(selected[i]));
    const std::vector<int> expanded = ExpandedItems();
    fs.WriteProfileInt(sub, "No Selected Expanded Tests", static_cast<std::uint32_t>(expanded.size()));
    for (std::size_t i = 0; i < expanded.size(); ++i)
        fs.WriteProfileInt(sub, plat::Format("ExpandedTest%03d", static_cast<int>(i)),
                           static_cast<std::uint32_t>(expanded[i]));
}

void CComplianceTestSetupPropPg::OnRevisionClicked()
{
    // Must run while specRevision_ still holds the old revision, so that the current check marks
    // go to the old revision's sub-section.
    SaveProfile();
    const int old = specRevision_;
    int chosen = -1;
    for (int i = 0; i < 3; ++i)
        if (revision_[i]->isChecked())
            chosen = i;
    if (chosen < 0 || chosen > 2) {
        specRevision_ = old;
        ShowValues();
        return;
    }
    // A click on the revision already loaded saves the page but causes no reload.
    if (chosen == old)
        return;
    specRevision_ = chosen;
    // Written before the reload because ReloadTests takes the revision from the profile and would
    // otherwise return to the old one. This write also happens when no tests were loaded and
    // SaveProfile did nothing.
    appbase::FrameServices().WriteProfileInt(Section(), "PCI Spec rev", static_cast<std::uint32_t>(chosen));
    sheet_.ReloadTests();
}

void CComplianceTestSetupPropPg::OnTreeSelection()
{
    if (!testsLoaded_)
        return;
    QTreeWidgetItem* node = tree_->currentItem();
    // A node with children is a group, for which the pane stays empty.
    if (!node || node->childCount() > 0) {
        description_->clear();
        return;
    }
    const int index = node->data(0, Qt::UserRole).toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
        return;
    const CCompTestItem& item = items_[static_cast<std::size_t>(index)];
    std::string text;
    // For a test that cannot run, the text for its Implemented value comes first, on a line above
    // the description.
    if (item.Type == 3 && item.Implemented != 1)
        text = std::string(ImplementationText(item.Implemented)) + "\r\n";
    text += sheet_.GetTestDescription(item.Name) + "\r\n";
    description_->setPlainText(QString::fromStdString(text));
}

// Collects the live state of the page, not the profile. With no tests loaded both index lists are
// empty, and a selected device of -1 is stored as 0xFFFFFFFF.
SetupPageBlock CComplianceTestSetupPropPg::MakeBlock()
{
    SetupPageBlock block;
    block.deviceIndex = static_cast<std::uint32_t>(sheet_.GetSelectedDevice());
    block.repeat = repeat_ ? 1 : 0;
    for (int i : GetSelectedTestIndices())
        block.selected.push_back(static_cast<std::uint32_t>(i));
    for (int i : ExpandedItems())
        block.expanded.push_back(static_cast<std::uint32_t>(i));
    block.specRevision = static_cast<std::uint32_t>(GetRunRevision());
    return block;
}

// Writes the block to the profile and leaves controls, items and tree untouched; they follow at
// the next ReloadTests.
void CComplianceTestSetupPropPg::ApplyBlock(const SetupPageBlock& block)
{
    appbase::IFrameServices& fs = appbase::FrameServices();
    const std::string section = Section();
    int device = static_cast<int>(block.deviceIndex);
    // The unsigned comparison also catches 0xFFFFFFFF, the stored form of -1, and puts the sheet's
    // current device in its place.
    if (block.deviceIndex >= static_cast<std::uint32_t>(sheet_.GetDeviceCount()))
        device = sheet_.GetSelectedDevice();
    // A revision above 2 becomes 0, and the block's test indices then go to the sub-section of
    // revision 0.
    const int revision = block.specRevision <= 2 ? static_cast<int>(block.specRevision) : 0;
    fs.WriteProfileInt(section, "Selected Device Index", static_cast<std::uint32_t>(device));
    fs.WriteProfileInt(section, "Repeat", block.repeat);
    fs.WriteProfileInt(section, "PCI Spec rev", static_cast<std::uint32_t>(revision));
    const std::string sub = RevisionSection(revision);
    fs.WriteProfileInt(sub, "No Selected Tests", static_cast<std::uint32_t>(block.selected.size()));
    for (std::size_t i = 0; i < block.selected.size(); ++i)
        fs.WriteProfileInt(sub, plat::Format("Test%03d", static_cast<int>(i)), block.selected[i]);
    fs.WriteProfileInt(sub, "No Selected Expanded Tests", static_cast<std::uint32_t>(block.expanded.size()));
    for (std::size_t i = 0; i < block.expanded.size(); ++i)
        fs.WriteProfileInt(sub, plat::Format("ExpandedTest%03d", static_cast<int>(i)), block.expanded[i]);
}

} // namespace compliance
