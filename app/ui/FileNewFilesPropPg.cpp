/*
 * Lets the user choose a document type, name and folder, and creates the new document. The
 * constructor fills the list from OfferedTypes and preselects the type last used, which the
 * application object remembers. OnOK opens an untitled document when no name is given; otherwise
 * LocationRefusal checks the folder, BuildPath forms the path, and the new document is saved
 * there. OnOK returns false to keep the sheet open for a correction and true to let it close.
 */
#include "app/ui/FileNewFilesPropPg.h"

#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "uikit/DocTemplate.h"
#include "uikit/Document.h"
#include "uikit/MessageBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <unistd.h>

namespace {

// The id is both the key of the document template and the value stored with the list item, so OnOK
// can find the template from the selection.
struct FileNewType {
    res::Id id;
    const char* text;
    bool documentExists;   // types whose documents are still placeholders are not offered
};

// The page's types in list order; the exerciser only while it can be used
// and has no document open.
constexpr FileNewType kFileNewTypes[] = {
    {res::IDR_SETUP, "Analyzer Setup", true},
    {131, "Exerciser", true},
    {129, "Notepad", true},
    {132, "Protocol Checker", true},
    {135, "Statistics Setup", true},
};

} // namespace

CFileNewFilesPropPg::CFileNewFilesPropPg(CQuorbit2000App& app, QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Files"), parent), app_(app)
{
    auto* grid = new QGridLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Types"));
    grid->addWidget(list_, 0, 0, 6, 1);
    hardwareLabel_ = new QLabel(QStringLiteral("&Hardware:"), this);
    hardware_ = new QComboBox(this);
    hardwareLabel_->setBuddy(hardware_);
    hardwareLabel_->hide();
    hardware_->hide();
    grid->addWidget(hardwareLabel_, 0, 1, 1, 2);
    grid->addWidget(hardware_, 1, 1, 1, 2);
    auto* nameLabel = new QLabel(QStringLiteral("File &name:"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("FileName"));
    nameLabel->setBuddy(name_);
    grid->addWidget(nameLabel, 2, 1, 1, 2);
    grid->addWidget(name_, 3, 1, 1, 2);
    auto* locationLabel = new QLabel(QStringLiteral("&Location:"), this);
    location_ = new QLineEdit(this);
    location_->setObjectName(QStringLiteral("Location"));
    locationLabel->setBuddy(location_);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(locationLabel, 4, 1, 1, 2);
    grid->addWidget(location_, 5, 1);
    grid->addWidget(browse_, 5, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    connect(browse_, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Browse for directory"), location_->text());
        // A cancelled folder dialog returns an empty string, and the location already typed is
        // kept.
        if (!folder.isEmpty())
            location_->setText(folder);
    });

    for (const Entry& e : OfferedTypes(app_)) {
        auto* item = new QListWidgetItem(QString::fromUtf8(e.text), list_);
        // Types can be missing from the list, so a row number does not identify one; the id
        // travels with the item instead.
        item->setData(Qt::UserRole, static_cast<int>(e.id));
    }
    // The first row stays selected when the type last used is not offered now. An empty list gets
    // no selection, which OnOK accepts without creating anything.
    int selected = 0;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(Qt::UserRole).toInt() == static_cast<int>(app_.GetLastNewDocType()))
            selected = i;
    if (list_->count() > 0)
        list_->setCurrentRow(selected);
    name_->setFocus();
}

std::vector<CFileNewFilesPropPg::Entry> CFileNewFilesPropPg::OfferedTypes(const CQuorbit2000App& app)
{
    std::vector<Entry> entries;
    CMainFrame* frame = app.GetMainFrame();
    for (const FileNewType& t : kFileNewTypes) {
        if (!t.documentExists || !app.GetDocTemplate(t.id))
            continue;
        // Without a main frame the exerciser's state cannot be asked for, so the type is left out.
        if (t.id == 131 && (!frame || !frame->IsExerciserEnabled(1) || frame->GetDataConsumer(1)))
            continue;
        entries.push_back({t.id, t.text});
    }
    return entries;
}

std::string CFileNewFilesPropPg::BuildPath(const std::string& location, const std::string& name,
                                           const std::string& extension)
{
    std::string file = name;
    // A single trailing dot is dropped before the extension is added. With location "/data" and
    // extension ".ext", the name "run." becomes "/data/run.ext", while "RUN.EXT" keeps its
    // spelling because the comparison ignores case.
    if (!file.empty() && file.back() == '.')
        file.pop_back();
    // The length test comes first because the subtraction in substr would wrap around for a name
    // shorter than the extension.
    const bool hasExtension = file.size() >= extension.size() &&
                              plat::EqualsNoCase(std::string_view(file).substr(file.size() - extension.size()), extension);
    if (!hasExtension)
        file += extension;
    std::string folder = location;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + file;
}

std::string CFileNewFilesPropPg::DefaultLocation(const CQuorbit2000App& app)
{
    std::string folder = app.GetDocumentsFolder(false);
    if (folder.empty()) {
        folder = plat::DocumentsFolder();
        // The length test keeps the root folder "/" from becoming an empty string.
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
    }
    return folder;
}

// Returns the text to show the user, or an empty string when a file can be created in the folder.
// The checks go from the typed text to the disk, so the message names the first thing that is
// wrong.
std::string CFileNewFilesPropPg::LocationRefusal(const std::string& location)
{
    if (location.empty() || !plat::IsAbsolutePath(location))
        return kNoLocationText;   // a relative folder would be the program's working folder
    if (!plat::FolderExists(location))
        return plat::Format("The folder %s does not exist.\nPlease choose another location.", location.c_str());
    // Written only where a file can really be made (permissions, read-only
    // file systems): a probe beside the new file, removed at once.
    std::string probe;
    const int fd = plat::CreateTempBeside(plat::JoinPath(location, "new"), &probe);
    if (fd < 0)
        return plat::Format("The folder %s cannot be written.\nPlease choose another location.", location.c_str());
    ::close(fd);
    plat::RemoveFile(probe);
    return {};
}

bool CFileNewFilesPropPg::OnOK()
{
    QListWidgetItem* item = list_->currentItem();
    if (!item)
        return true;
    const res::Id id = static_cast<res::Id>(item->data(Qt::UserRole).toInt());
    // Remembered before the checks, so the choice also survives a refused folder or a declined
    // overwrite.
    app_.SetLastNewDocType(id);
    uikit::DocTemplate* t = app_.GetDocTemplate(id);
    if (!t)
        return true;
    const std::string name = name_->text().trimmed().toStdString();
    // The name was trimmed, so one made of spaces counts as empty too. The location is not checked
    // in this case because nothing is saved yet.
    if (name.empty()) {
        t->OpenDocumentFile({});
        return true;
    }
    const std::string location = location_->text().trimmed().toStdString();
    if (const std::string refusal = LocationRefusal(location); !refusal.empty()) {
        uikit::MessageBox(refusal, {}, uikit::MB_OK | uikit::MB_ICONWARNING, this);
        return false;   // the sheet comes back with the name typed
    }
    const std::string path = BuildPath(location, name, t->GetDocString(res::DocString::FilterExt));
    if (plat::FileExists(path) &&
        uikit::MessageBox("A file with the specified name exists at the specified location.\n"
                          "Do you want to overwrite it with this new file",
                          {}, uikit::MB_YESNO | uikit::MB_ICONQUESTION, this) != uikit::IDYES)
        return false;
    // The document is created after the questions are settled, so a refusal leaves no unwanted
    // empty document open. When the template returns none, there is nothing to save.
    if (uikit::Document* doc = t->OpenDocumentFile({}))
        doc->DoSave(path, true);
    return true;
}
