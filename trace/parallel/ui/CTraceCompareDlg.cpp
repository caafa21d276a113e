/*
 * Lets the user choose two traces to compare and the alignment point of each. The public members
 * are the state shared with the caller: DoModal copies them into the widgets through OnInitDialog
 * and ShowValues, and ReadControls copies the widgets back. Each radio click runs ReadControls
 * first and then adjusts the opposite side, so that both sides cannot be the current trace. Those
 * clicks write to the members before OK is pressed, so a caller should use them only after an OK
 * result.
 */
#include "trace/parallel/ui/CTraceCompareDlg.h"

#include "appbase/FrameServices.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "trace/ui/TraceDialogPlacement.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QComboBox* MakeSyncBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("Trigger"), QStringLiteral("Start of Trace"), QStringLiteral("Line/Packet Number")});
    return box;
}

} // namespace

CTraceCompareDlg::CTraceCompareDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Trace Compare"));
    auto* layout = new QVBoxLayout(this);
    // Builds one side's group box and hands its widgets back through the reference parameters, so
    // both sides share a single layout. The widgets are parented to the group, which is parented
    // to the dialog, so Qt deletes them with it.
    const auto makeSide = [this, layout](const QString& title, const QString& current, const QString& file,
                                         const QString& line, QRadioButton*& currentButton, QRadioButton*& fileButton,
                                         QLineEdit*& fileEdit, QPushButton*& browse, QComboBox*& sync,
                                         QLabel*& lineLabel, QLineEdit*& lineEdit) {
        auto* group = new QGroupBox(title, this);
        auto* g = new QGridLayout(group);
        currentButton = new QRadioButton(current, group);
        fileButton = new QRadioButton(file, group);
        auto* buttons = new QButtonGroup(group);
        // The ids match the values of referenceType and compareType: 0 for the current trace, 1
        // for a file.
        buttons->addButton(currentButton, 0);
        buttons->addButton(fileButton, 1);
        fileEdit = new QLineEdit(group);
        browse = new QPushButton(QStringLiteral("..."), group);
        sync = MakeSyncBox(group);
        lineLabel = new QLabel(line, group);
        lineEdit = new QLineEdit(group);
        lineLabel->setBuddy(lineEdit);
        g->addWidget(currentButton, 0, 0);
        g->addWidget(fileButton, 1, 0);
        g->addWidget(fileEdit, 1, 1);
        g->addWidget(browse, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Synchronize at"), group), 2, 0);
        g->addWidget(sync, 2, 1);
        g->addWidget(lineLabel, 3, 0);
        g->addWidget(lineEdit, 3, 1);
        g->setColumnStretch(1, 1);
        layout->addWidget(group);
        return group;
    };
    refGroup_ = makeSide(QStringLiteral("Reference Trace"), QStringLiteral("&Current Trace"), QStringLiteral("&File"),
                         QStringLiteral("&Line/Packet Number"), refCurrent_, refFile_, refFileEdit_, refBrowse_,
                         refSync_, refLineLabel_, refLine_);
    // The mnemonics differ from those of the reference side (C&urrent against &Current, F&ile
    // against &File, Li&ne against &Line), because both groups share one window and equal letters
    // would be ambiguous. The returned group is not kept, as only the reference group gets a
    // tooltip.
    makeSide(QStringLiteral("Compare Trace"), QStringLiteral("C&urrent Trace"), QStringLiteral("F&ile"),
             QStringLiteral("Li&ne/Packet Number"), cmpCurrent_, cmpFile_, cmpFileEdit_, cmpBrowse_, cmpSync_,
             cmpLineLabel_, cmpLine_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &CTraceCompareDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CTraceCompareDlg::reject);
    // Qt emits currentIndexChanged for changes made in code too, but not when the index stays the
    // same. OnInitDialog therefore calls UpdateLineControls itself as well.
    connect(refSync_, &QComboBox::currentIndexChanged, this, [this] { UpdateLineControls(); });
    connect(cmpSync_, &QComboBox::currentIndexChanged, this, [this] { UpdateLineControls(); });
    // The signal is clicked and not toggled: setChecked does not emit clicked, so a handler that
    // checks a button on the other side does not set off that side's handler.
    connect(cmpCurrent_, &QRadioButton::clicked, this, [this] { OnCompareCurrent(); });
    connect(cmpFile_, &QRadioButton::clicked, this, [this] { OnCompareFile(); });
    connect(refCurrent_, &QRadioButton::clicked, this, [this] { OnReferenceCurrent(); });
    connect(refFile_, &QRadioButton::clicked, this, [this] { OnReferenceFile(); });
    connect(refBrowse_, &QPushButton::clicked, this, [this] { BrowseReference(); });
    connect(cmpBrowse_, &QPushButton::clicked, this, [this] { BrowseCompare(); });
}

int CTraceCompareDlg::DoModal()
{
    OnInitDialog();
    return uikit::RunModal(*this);
}

void CTraceCompareDlg::OnInitDialog()
{
    adjustSize();
    // Restored before the size limits are set, so the code below can replace a stored height with
    // the one the layout needs now.
    RestoreTraceDialogPlacement(*this, kSection);
    // Only wider: up to the desktop's width at the current height.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int desktop = screen ? screen->availableGeometry().width() : 4096;
    setMinimumHeight(sizeHint().height());
    resize(width(), sizeHint().height());
    setMinimumWidth(sizeHint().width());
    // Minimum and maximum height are equal, which fixes the height. The larger of the two widths
    // is taken so that the maximum cannot fall below the minimum on a narrow desktop.
    setMaximumSize(std::max(desktop, sizeHint().width()), sizeHint().height());
    if (appbase::FrameServices().GetDialogToolTips())
        refGroup_->setToolTip(QStringLiteral("The trace the other one is compared with"));
    // Without a current trace both sides are forced to File and the radios are locked. This has to
    // come before ShowValues, which checks the buttons from these two types.
    if (!currentAllowed) {
        referenceType = 1;
        compareType = 1;
        for (QRadioButton* b : {refCurrent_, refFile_, cmpCurrent_, cmpFile_})
            b->setEnabled(false);
    }
    ShowValues();
    UpdateLineControls();
    // Running the handlers once settles the enabled states and any conflicting start values. With
    // both types 0, OnCompareCurrent switches the reference to 1 and disables its current button;
    // referenceType is then 1, so OnReferenceFile runs. The compare side keeps the current trace.
    if (currentAllowed) {
        if (compareType == 0)
            OnCompareCurrent();
        else
            OnCompareFile();
        if (referenceType == 0)
            OnReferenceCurrent();
        else
            OnReferenceFile();
    }
}

void CTraceCompareDlg::ShowValues()
{
    refCurrent_->setChecked(referenceType == 0);
    refFile_->setChecked(referenceType == 1);
    cmpCurrent_->setChecked(compareType == 0);
    cmpFile_->setChecked(compareType == 1);
    refFileEdit_->setText(QString::fromStdString(referenceFile));
    cmpFileEdit_->setText(QString::fromStdString(compareFile));
    // An index outside 0 to 2 falls back to 0, Trigger; a value of 5, for example, shows as
    // Trigger and is read back as 0.
    refSync_->setCurrentIndex(referenceSync >= 0 && referenceSync <= 2 ? referenceSync : 0);
    cmpSync_->setCurrentIndex(compareSync >= 0 && compareSync <= 2 ? compareSync : 0);
    refLine_->setText(QString::number(referenceLine));
    cmpLine_->setText(QString::number(compareLine));
}

// Copies the widgets into the members. If neither radio of a side is checked, as with the initial
// -1, the type stays as it was. A line number that does not parse, such as an empty field or
// "12a", leaves the previous number in place.
void CTraceCompareDlg::ReadControls()
{
    referenceType = refCurrent_->isChecked() ? 0 : refFile_->isChecked() ? 1 : referenceType;
    compareType = cmpCurrent_->isChecked() ? 0 : cmpFile_->isChecked() ? 1 : compareType;
    referenceFile = refFileEdit_->text().toStdString();
    compareFile = cmpFileEdit_->text().toStdString();
    bool ok = false;
    const int r = refLine_->text().trimmed().toInt(&ok);
    if (ok)
        referenceLine = r;
    const int c = cmpLine_->text().trimmed().toInt(&ok);
    if (ok)
        compareLine = c;
    referenceSync = refSync_->currentIndex();
    compareSync = cmpSync_->currentIndex();
}

void CTraceCompareDlg::UpdateLineControls()
{
    const bool ref = refSync_->currentIndex() == 2;
    const bool cmp = cmpSync_->currentIndex() == 2;
    refLineLabel_->setEnabled(ref);
    refLine_->setEnabled(ref);
    cmpLineLabel_->setEnabled(cmp);
    cmpLine_->setEnabled(cmp);
}

// Keeps the two sides from both being the current trace. ReadControls runs first because the click
// has already changed the button but not yet compareType. The reference then moves to File and its
// current button is disabled until the compare side goes back to File.
void CTraceCompareDlg::OnCompareCurrent()
{
    if (!currentAllowed)
        return;
    ReadControls();
    if (compareType == 0) {
        referenceType = 1;
        refFile_->setChecked(true);
    }
    refCurrent_->setEnabled(compareType == 1);
}

void CTraceCompareDlg::OnCompareFile()
{
    if (!currentAllowed)
        return;
    ReadControls();
    refCurrent_->setEnabled(true);
}

// Mirror of OnCompareCurrent: choosing the current trace as reference moves the compare side to
// File and locks its current button until OnReferenceFile runs.
void CTraceCompareDlg::OnReferenceCurrent()
{
    if (!currentAllowed)
        return;
    ReadControls();
    if (referenceType == 0) {
        compareType = 1;
        cmpFile_->setChecked(true);
    }
    cmpCurrent_->setEnabled(referenceType == 1);
}

void CTraceCompareDlg::OnReferenceFile()
{
    if (!currentAllowed)
        return;
    ReadControls();
    cmpCurrent_->setEnabled(true);
}

std::vector<std::pair<std::string, std::string>> CTraceCompareDlg::BrowseFilters()
{
    std::vector<std::pair<std::string, std::string>> filters;
    // A document type without a filter name is left out. The star is put directly before the
    // stored extension, so ".abc" would become "*.abc".
    for (res::Id id : {res::IDR_TRACE, res::IDR_SERIAL_TRACE}) {
        const std::string name = res::DocTypeString(id, res::DocString::FilterName);
        const std::string ext = res::DocTypeString(id, res::DocString::FilterExt);
        if (!name.empty())
            filters.emplace_back(name, "*" + ext);
    }
    filters.emplace_back("All Files (*.*)", "*.*");
    return filters;
}

// Starts from the name already in the edit and changes that edit only when a path was accepted.
// The matching member follows at the next ReadControls, at the latest in accept.
bool CTraceCompareDlg::Browse(QLineEdit* edit, const char* title)
{
    uikit::FileDialogRequest request;
    request.title = title;
    request.fileName = edit->text().toStdString();
    request.folder = appbase::FrameServices().GetDocumentsFolder(false);
    for (const auto& [name, pattern] : BrowseFilters())
        request.filters.push_back({name, pattern});
    request.open = true;
    request.fileMustExist = true;
    request.pathMustExist = true;
    const uikit::FileDialogResult chosen = uikit::RunFileDialog(request, this);
    if (!chosen.accepted || chosen.path.empty())
        return false;
    edit->setText(QString::fromStdString(chosen.path));
    return true;
}

bool CTraceCompareDlg::BrowseReference() { return Browse(refFileEdit_, "Specify Reference File"); }
bool CTraceCompareDlg::BrowseCompare() { return Browse(cmpFileEdit_, "Specify Compare File"); }

// The members must be filled before QDialog::accept, which ends the modal run and returns control
// to the caller.
void CTraceCompareDlg::accept()
{
    ReadControls();
    QDialog::accept();
}

// QDialog::accept and QDialog::reject both end here, so the placement is stored on Cancel as well
// as on OK.
void CTraceCompareDlg::done(int result)
{
    SaveTraceDialogPlacement(*this, kSection);
    QDialog::done(result);
}
