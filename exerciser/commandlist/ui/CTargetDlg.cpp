/*
 * Builds the target dialog and keeps its window addresses and address space boxes consistent while
 * the user edits. Leaving a start field runs its rule, which reads the field, rounds the value
 * through the target rules and writes start and end back as hex. The memory rule comes first in
 * the chain: it settles the address space boxes and then reruns the shadow rule, as both depend on
 * the memory start. The widgets themselves hold the values, so each rule reads them afresh.
 * ApplyRules must run once after the fields are filled from outside.
 */
#include "exerciser/commandlist/ui/CTargetDlg.h"

#include "exerciser/commandlist/CommandListRow.h"
#include "grid/ui/CHexEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace cmdlist;

namespace {

QLineEdit* Hex(QWidget* parent, int id) {
    auto* e = new grid::CHexEdit(parent);
    e->setObjectName(QStringLiteral("c%1").arg(id));
    return e;
}
// An end address is computed from its start and never typed, so the field is a plain line edit
// that stays disabled.
QLineEdit* EndField(QWidget* parent, int id) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("c%1").arg(id));
    e->setEnabled(false);
    return e;
}
// The qualifier is needed: the widget helper Hex above hides the cmdlist function of that name
// inside this namespace.
QString HexText(std::uint64_t v) { return QString::fromStdString(cmdlist::Hex(v)); }
std::uint64_t Read(const QLineEdit* e) { return ReadHex(e->text().toStdString()); }

} // namespace

CTargetDlg::CTargetDlg(int busType, int variant, QWidget* parent)
    : QDialog(parent), busType_(busType), variant_(variant) {
    setObjectName(QStringLiteral("TargetDialog"));
    setWindowTitle(QStringLiteral("Exerciser Target"));
    memEnable_ = new QCheckBox(QStringLiteral("Enable &Memory Window"), this);
    memEnable_->setObjectName(QStringLiteral("c2173"));
    ioEnable_ = new QCheckBox(QStringLiteral("Enable &I/O Window"), this);
    ioEnable_->setObjectName(QStringLiteral("c2176"));
    memStart_ = Hex(this, 1015);
    memEnd_ = EndField(this, 1016);
    shadowStart_ = Hex(this, 1018);
    shadowEnd_ = EndField(this, 1022);
    ioStart_ = Hex(this, 1017);
    ioEnd_ = EndField(this, 1021);
    memLabel_ = new QLabel(QStringLiteral("Memory &Window Address: "), this);
    memLabel_->setBuddy(memStart_);
    shadowLabel_ = new QLabel(QStringLiteral("&Shadow I/O Window Address: "), this);
    shadowLabel_->setBuddy(shadowStart_);
    ioLabel_ = new QLabel(QStringLiteral("I/&O Window Address: "), this);
    ioLabel_->setBuddy(ioStart_);
    for (QLabel*& d : dash_) d = new QLabel(QStringLiteral(" - "), this);
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("c1992"));
    size_->addItems({QStringLiteral("1M"), QStringLiteral("2M"), QStringLiteral("4M"), QStringLiteral("8M")});
    sizeLabel_ = new QLabel(QStringLiteral("Memory Si&ze"), this);
    sizeLabel_->setBuddy(size_);
    auto* group = new QGroupBox(QStringLiteral("Enable Address Space(s)"), this);
    spaceGroup_ = group;
    auto* groupLayout = new QHBoxLayout(group);
    const char* const names[] = {"A64", "A32", "A24", "A16"};
    // The loop index is the address space index used by Spaces() and the rules, so the names must
    // keep this order. It also gives the object name: A16 at index 3 becomes c1998.
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(names[i]), group);
        box->setObjectName(QStringLiteral("c%1").arg(1995 + i));
        box->setChecked(i == kA64 || i == kA32);
        spaces_[static_cast<std::size_t>(i)] = box;
        groupLayout->addWidget(box);
        // The clicked signal comes from the user and not from setChecked, so ApplySpaceRule can
        // set the boxes without calling itself again.
        connect(box, &QCheckBox::clicked, this, [this, i] { OnSpaceClicked(i); });
    }

    auto* grid = new QGridLayout;
    grid->addWidget(memEnable_, 0, 0, 1, 4);
    grid->addWidget(memLabel_, 1, 0);
    grid->addWidget(memStart_, 1, 1);
    grid->addWidget(dash_[0], 1, 2);
    grid->addWidget(memEnd_, 1, 3);
    grid->addWidget(shadowLabel_, 2, 0);
    grid->addWidget(shadowStart_, 2, 1);
    grid->addWidget(dash_[1], 2, 2);
    grid->addWidget(shadowEnd_, 2, 3);
    grid->addWidget(ioEnable_, 3, 0, 1, 4);
    grid->addWidget(ioLabel_, 4, 0);
    grid->addWidget(ioStart_, 4, 1);
    grid->addWidget(dash_[2], 4, 2);
    grid->addWidget(ioEnd_, 4, 3);
    grid->addWidget(sizeLabel_, 5, 0);
    grid->addWidget(size_, 5, 1);
    grid->addWidget(group, 6, 0, 1, 4);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    for (QLineEdit* e : {memStart_, shadowStart_, ioStart_}) e->installEventFilter(this);
    // Connected after the list was filled: addItems already changes the index from -1 to 0, when
    // the space boxes the memory rule reads did not exist yet.
    connect(size_, &QComboBox::currentIndexChanged, this, [this] { OnMemoryStartLeft(); });
    connect(memEnable_, &QCheckBox::clicked, this, &CTargetDlg::OnEnableRules);
    connect(ioEnable_, &QCheckBox::clicked, this, &CTargetDlg::OnEnableRules);

    // The opening layout by bus type.
    const bool vme = busType == 2;
    sizeLabel_->setVisible(vme);
    size_->setVisible(vme);
    spaceGroup_->setVisible(vme);
    if (busType == 0) {
        ShowShadowRow(false);
        memStart_->setMaxLength(8);
        shadowStart_->setMaxLength(8);
        ioStart_->setMaxLength(8);
    } else if (busType == 1) {
        // Sixteen hex digits hold a 64-bit address and eight a 32-bit one; the I/O window stays at
        // 32 bits here too.
        memStart_->setMaxLength(16);
        shadowStart_->setMaxLength(16);
        ioStart_->setMaxLength(8);
    } else if (vme) {
        ShowShadowRow(false);
        ShowIoRow(false);
        memStart_->setMaxLength(16);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{memStart_, shadowStart_, ioStart_, memEnable_, ioEnable_})
            w->setEnabled(false);
    }
}

std::array<bool, 4> CTargetDlg::Spaces() const {
    std::array<bool, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) out[i] = spaces_[i]->isChecked();
    return out;
}

void CTargetDlg::ShowShadowRow(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{shadowLabel_, shadowStart_, dash_[1], shadowEnd_}) w->setVisible(on);
}

// The I/O row takes its check box along. The shadow row has none of its own, as it follows the
// memory window's.
void CTargetDlg::ShowIoRow(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{ioEnable_, ioLabel_, ioStart_, dash_[2], ioEnd_}) w->setVisible(on);
}

// Filling the dialog from code fires neither focus nor clicked events, so each rule is called here
// by hand. Memory goes before shadow, which reads the rounded memory start.
void CTargetDlg::ApplyRules() {
    OnMemoryStartLeft();
    OnShadowLeft();
    OnIoLeft();
    OnEnableRules();
}

void CTargetDlg::Relayout(int busType) {
    busType_ = busType;
    const std::initializer_list<QWidget*> controls{memStart_, ioStart_, shadowStart_, memEnable_, ioEnable_};
    if (busType == 0 || busType == 1) {
        // Switched on first, in case the former bus type had them off; OnEnableRules at the end
        // then disables the start fields whose window is not ticked.
        for (QWidget* w : controls) w->setEnabled(true);
        ShowShadowRow(busType == 1);
        ShowIoRow(true);
        memStart_->setMaxLength(busType == 0 ? 8 : 16);
        shadowStart_->setMaxLength(busType == 0 ? 8 : 16);
        ioStart_->setMaxLength(8);
    } else if (busType == 2) {
        memEnable_->setEnabled(true);
        memStart_->setEnabled(true);
        ShowShadowRow(false);
        ShowIoRow(false);
        memStart_->setMaxLength(8);
    } else {
        for (QWidget* w : controls) w->setEnabled(false);
    }
    OnEnableRules();
}

// Watches the three start fields for loss of focus, so a half-typed address is not rounded under
// the user's hands. The event is passed on, since the line edit needs it as well.
bool CTargetDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == memStart_) OnMemoryStartLeft();
        else if (watched == shadowStart_) OnShadowLeft();
        else if (watched == ioStart_) OnIoLeft();
    }
    return QDialog::eventFilter(watched, event);
}

// Rounds the memory start for the window size given by variant and size list. It also runs when
// the size changes, because another size can move the start as well as the end.
void CTargetDlg::OnMemoryStartLeft() {
    const WindowRange w = RoundWindow(Read(memStart_), MemoryWindowSize(variant_, size_->currentIndex()));
    // Written back before the next steps: the space rule and the shadow rule both read the address
    // from this field and must see the rounded one.
    memStart_->setText(HexText(w.start));
    memEnd_->setText(HexText(w.end));
    AddressSpaces s;
    s.checked = Spaces();
    // No box was clicked here, so the first checked space stands in for the one the user chose.
    ApplySpaceRule(FirstCheckedSpace(s));
    OnShadowLeft();
}

// The shadow start is fitted to the current memory start as well as to its own text, so it can
// change although the user edited just the memory window.
void CTargetDlg::OnShadowLeft() {
    const WindowRange w = ShadowWindow(Read(shadowStart_), Read(memStart_), variant_);
    shadowStart_->setText(HexText(w.start));
    shadowEnd_->setText(HexText(w.end));
}

void CTargetDlg::OnIoLeft() {
    const WindowRange w = IoWindow(Read(ioStart_));
    ioStart_->setText(HexText(w.start));
    ioEnd_->setText(HexText(w.end));
}

// The memory check box governs the shadow start too. Values in disabled fields are kept and come
// back into use when the box is ticked again.
void CTargetDlg::OnEnableRules() {
    memStart_->setEnabled(memEnable_->isChecked());
    shadowStart_->setEnabled(memEnable_->isChecked());
    ioStart_->setEnabled(ioEnable_->isChecked());
}

void CTargetDlg::OnSpaceClicked(int index) { ApplySpaceRule(index); }

// Hands the memory address, the checked boxes and the given space to the rule, then copies its
// whole answer back. Boxes other than the clicked one may therefore change, and a box can be
// disabled when its space does not fit the address.
void CTargetDlg::ApplySpaceRule(int given) {
    AddressSpaces s;
    s.checked = Spaces();
    s = ApplyAddressSpaceRule(Read(memStart_), s, given);
    for (std::size_t i = 0; i < 4; ++i) {
        spaces_[i]->setEnabled(s.enabled[i]);
        spaces_[i]->setChecked(s.checked[i]);
    }
}
