/*
 * Lets the user edit four folders as text or pick them in a directory dialog. Initialize takes the
 * defaults, overlays the stored folders and passes them to the applier; OnPageSetup shows them,
 * and only OnClosePage with OK reads the edits back. The index of an edit fixes its folder: 0
 * documents, 1 templates, 2 compliance, 3 log.
 */
#include "panes/options/ui/CCustomizeFileLocationPage.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The edit's folder without a trailing '/'.
std::string FolderOf(const QLineEdit* edit)
{
    std::string folder = edit->text().trimmed().toStdString();
    // The size test keeps the root folder: "/logs//" becomes "/logs", while "/" stays as it is and
    // an empty text stays empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

CCustomizeFileLocationPage::CCustomizeFileLocationPage(QWidget* parent)
    : CCustomizePage(QStringLiteral("File Locations"), QStringLiteral("User Interface"), 333, QString(), false)
{
    setParent(parent);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const QString labels[4] = {tr("Documents"), tr("Templates"), tr("Compliance Checker Files"), tr("Log Files")};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(labels[i], this);
        edits_[i] = new QLineEdit(this);
        label->setBuddy(edits_[i]);
        auto* browse = new QToolButton(this);
        browse->setText(QStringLiteral("..."));
        connect(browse, &QToolButton::clicked, this, [this, i] {
            // The dialog returns an empty string when cancelled, in which case the edit keeps its
            // text.
            const QString folder =
                QFileDialog::getExistingDirectory(this, tr("Browse for directory"), edits_[i]->text());
            if (!folder.isEmpty())
                edits_[i]->setText(folder);
        });
        // Each folder takes two grid rows, the label above its edit and button: folder 3 uses rows
        // 6 and 7.
        grid->addWidget(label, i * 2, 0, 1, 2);
        grid->addWidget(edits_[i], i * 2 + 1, 0);
        grid->addWidget(browse, i * 2 + 1, 1);
    }
    grid->setColumnStretch(0, 1);
    layout->addLayout(grid);
    layout->addStretch();
}

void CCustomizeFileLocationPage::Initialize(const options::FileLocations& defaults, plat::SettingsStore* store,
                                            const std::string& key, Applier applier)
{
    settings_ = defaults;
    // The wrapper reads settings_ when it runs, not now, so each run passes the folders held at
    // that moment.
    SetSection(store, key, [this, applier = std::move(applier)] {
        if (applier)
            applier(settings_);
    });
    if (!HasSection())
        return;
    options::ReadFileLocations(Store(), Key(), settings_);
    RunApplier();
}

void CCustomizeFileLocationPage::OnPageSetup()
{
    edits_[0]->setText(QString::fromStdString(settings_.documents));
    edits_[1]->setText(QString::fromStdString(settings_.templates));
    edits_[2]->setText(QString::fromStdString(settings_.compliance));
    edits_[3]->setText(QString::fromStdString(settings_.log));
}

bool CCustomizeFileLocationPage::OnClosePage(bool ok)
{
    // Typed text has not touched settings_ yet, so Cancel has nothing to restore.
    if (!ok)
        return true;
    settings_.documents = FolderOf(edits_[0]);
    settings_.templates = FolderOf(edits_[1]);
    settings_.compliance = FolderOf(edits_[2]);
    settings_.log = FolderOf(edits_[3]);
    // Stored first: the crash handler reads the log folder from the store.
    if (HasSection())
        options::WriteFileLocations(Store(), Key(), settings_);
    RunApplier();
    return true;
}
