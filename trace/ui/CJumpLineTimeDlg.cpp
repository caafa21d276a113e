#include "trace/ui/CJumpLineTimeDlg.h"

#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <limits>

namespace {

const char* const kUnits[CJumpLineTimeDlg::kUnitCount] = {"ns", "us", "ms", "s", "minutes", "hours", "days", "clocks"};

QLineEdit* MakeEdit(QWidget* parent, const char* id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(id));
    return e;
}

QComboBox* MakeCombo(QWidget* parent, const char* id)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(id));
    return c;
}

} // namespace

const char* CJumpLineTimeDlg::UnitText(int unit, bool packetMode)
{
    if (unit < 0 || unit >= kUnitCount)
        return "";
    if (unit == kUnitCount - 1 && packetMode)
        return "symbols";
    return kUnits[unit];
}

CJumpLineTimeDlg::CJumpLineTimeDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Jump to Line/Time"));
    auto* layout = new QGridLayout(this);
    const char* const texts[4] = {"Absolute &Line", "&Relative Line", "Absolute &Time", "R&elative Time"};
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < 4; ++k) {
        kinds_[k] = new QRadioButton(QString::fromLatin1(texts[k]), this);
        kinds_[k]->setObjectName(QString::number(1191 + k));
        group->addButton(kinds_[k], k);
    }
    absLine_ = MakeEdit(this, "1195");
    relLine_ = MakeEdit(this, "1196");
    absTime_ = MakeEdit(this, "1197");
    relTime_ = MakeEdit(this, "1198");
    m_AbsTimeUnitCombo = MakeCombo(this, "1199");
    m_RelTimeUnitCombo = MakeCombo(this, "1200");
    layout->addWidget(kinds_[0], 0, 0);
    layout->addWidget(absLine_, 0, 1);
    layout->addWidget(kinds_[1], 1, 0);
    layout->addWidget(relLine_, 1, 1);
    layout->addWidget(kinds_[2], 2, 0);
    layout->addWidget(absTime_, 2, 1);
    layout->addWidget(m_AbsTimeUnitCombo, 2, 2);
    layout->addWidget(kinds_[3], 3, 0);
    layout->addWidget(relTime_, 3, 1);
    layout->addWidget(m_RelTimeUnitCombo, 3, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CJumpLineTimeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 4, 0, 1, 3);
    for (QWidget* w : {static_cast<QWidget*>(absLine_), static_cast<QWidget*>(relLine_),
                       static_cast<QWidget*>(absTime_), static_cast<QWidget*>(relTime_),
                       static_cast<QWidget*>(m_AbsTimeUnitCombo), static_cast<QWidget*>(m_RelTimeUnitCombo)})
        w->installEventFilter(this);
}

int CJumpLineTimeDlg::DoModal()
{
    OnInitDialog();
    return uikit::RunModal(*this);
}

void CJumpLineTimeDlg::OnInitDialog()
{
    for (QComboBox* c : {m_AbsTimeUnitCombo, m_RelTimeUnitCombo}) {
        c->clear();
        for (int u = 0; u < kUnitCount; ++u)
            c->addItem(QString::fromLatin1(UnitText(u, m_bPacketMode != 0)));
    }
    if (m_bPacketMode) {
        kinds_[0]->setText(QStringLiteral("Absolute &Packet"));
        kinds_[1]->setText(QStringLiteral("&Relative Packet"));
    }
    ShowValues();
    m_bInitializing = 1;
}

void CJumpLineTimeDlg::ShowValues()
{
    for (QRadioButton* b : kinds_)
        b->setAutoExclusive(false);
    for (int k = 0; k < 4; ++k)
        kinds_[k]->setChecked(m_nJumpKind == k);
    for (QRadioButton* b : kinds_)
        b->setAutoExclusive(true);
    absLine_->setText(QString::number(m_nAbsLine));
    relLine_->setText(QString::number(m_nRelLine));
    absTime_->setText(QString::number(m_dAbsTime, 'g', 15));
    relTime_->setText(QString::number(m_dRelTime, 'g', 15));
    m_AbsTimeUnitCombo->setCurrentIndex(m_nAbsTimeUnit >= 0 && m_nAbsTimeUnit < kUnitCount ? m_nAbsTimeUnit : -1);
    m_RelTimeUnitCombo->setCurrentIndex(m_nRelTimeUnit >= 0 && m_nRelTimeUnit < kUnitCount ? m_nRelTimeUnit : -1);
}

bool CJumpLineTimeDlg::ReadValues()
{
    const auto refuse = [](QLineEdit* edit, const char* text) {
        uikit::MessageBox(text, {}, uikit::MB_ICONWARNING);
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    const auto readInt = [](QLineEdit* edit, int& value) {
        bool ok = false;
        const long long v = edit->text().trimmed().toLongLong(&ok);
        if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        value = static_cast<int>(v);
        return true;
    };
    const auto readDouble = [](QLineEdit* edit, double& value) {
        bool ok = false;
        const double v = edit->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        value = v;
        return true;
    };
    int absLine = m_nAbsLine, relLine = m_nRelLine;
    double absTime = m_dAbsTime, relTime = m_dRelTime;
    if (!readInt(absLine_, absLine))
        return refuse(absLine_, "Please enter an integer.");
    if (!readInt(relLine_, relLine))
        return refuse(relLine_, "Please enter an integer.");
    if (!readDouble(relTime_, relTime))
        return refuse(relTime_, "Please enter a number.");
    if (!readDouble(absTime_, absTime))
        return refuse(absTime_, "Please enter a number.");
    m_nJumpKind = -1;
    for (int k = 0; k < 4; ++k)
        if (kinds_[k]->isChecked())
            m_nJumpKind = k;
    m_nAbsLine = absLine;
    m_nRelLine = relLine;
    m_dAbsTime = absTime;
    m_dRelTime = relTime;
    m_nAbsTimeUnit = m_AbsTimeUnitCombo->currentIndex();
    m_nRelTimeUnit = m_RelTimeUnitCombo->currentIndex();
    return true;
}

void CJumpLineTimeDlg::SelectKind(int kind)
{
    // Only the choice changes: what was typed stays in the fields (a field
    // that does not parse is refused by OK).
    m_nJumpKind = kind;
    for (QRadioButton* b : kinds_)
        b->setAutoExclusive(false);
    for (int k = 0; k < 4; ++k)
        kinds_[k]->setChecked(k == kind);
    for (QRadioButton* b : kinds_)
        b->setAutoExclusive(true);
}

bool CJumpLineTimeDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == absLine_) {
            if (m_bInitializing)
                m_bInitializing = 0;   // the first focus, at start-up, chooses nothing
            else
                SelectKind(0);
        } else if (watched == relLine_) {
            SelectKind(1);
        } else if (watched == absTime_ || watched == m_AbsTimeUnitCombo) {
            SelectKind(2);
        } else if (watched == relTime_ || watched == m_RelTimeUnitCombo) {
            SelectKind(3);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CJumpLineTimeDlg::accept()
{
    if (!ReadValues())
        return;
    QDialog::accept();
}
