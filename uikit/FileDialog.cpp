/*
 * Runs a file dialog from a request and returns the chosen path and filter. RunFileDialog asks the
 * installed responder if there is one and a QFileDialog otherwise, and passes either answer
 * through Chosen, which tells the hook. Responder and hook are program-wide state; each setter
 * hands back the previous one so that a caller can restore it.
 */
#include "uikit/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace uikit {

namespace {
// A static inside the function is built on first use, so a responder can be installed even during
// static initialisation. Empty means the Qt dialog is used.
FileDialogResponder& DialogResponder() {
    static FileDialogResponder responder;
    return responder;
}

FileDialogChosenHook& ChosenHook() {
    static FileDialogChosenHook hook;
    return hook;
}

FileDialogResult Chosen(FileDialogResult result) {
    if (result.accepted && !result.path.empty() && ChosenHook()) ChosenHook()(result.path);
    return result;
}

FileDialogResult RunQtFileDialog(const FileDialogRequest& request, QWidget* parent);
} // namespace

FileDialogChosenHook SetFileDialogChosenHook(FileDialogChosenHook hook) {
    FileDialogChosenHook previous = std::move(ChosenHook());
    ChosenHook() = std::move(hook);
    return previous;
}

FileDialogResponder SetFileDialogResponder(FileDialogResponder responder) {
    FileDialogResponder previous = std::move(DialogResponder());
    DialogResponder() = std::move(responder);
    return previous;
}

std::string QtNameFilter(const FileDialogFilter& filter) {
    std::string name = filter.name;
    // Drops patterns already written in the name: "Trace (*.a;*.b)" with pattern "*.a;*.b" becomes
    // "Trace (*.a *.b)", not a name with two lists. back() is reached only after " (" was found,
    // so the name is not empty.
    if (std::size_t open = name.rfind(" ("); open != std::string::npos && name.back() == ')') name.resize(open);
    std::string patterns = filter.pattern;
    for (char& c : patterns)
        if (c == ';') c = ' ';
    return name + " (" + patterns + ")";
}

FileDialogResult RunFileDialog(const FileDialogRequest& request, QWidget* parent) {
    return Chosen(DialogResponder() ? DialogResponder()(request) : RunQtFileDialog(request, parent));
}

namespace {
FileDialogResult RunQtFileDialog(const FileDialogRequest& request, QWidget* parent) {
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), QString::fromStdString(request.title));
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open && request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.folder.empty()) dialog.setDirectory(QString::fromStdString(request.folder));
    QStringList filters;
    for (const FileDialogFilter& f : request.filters) filters << QString::fromStdString(QtNameFilter(f));
    dialog.setNameFilters(filters);
    // The request counts from 1 and the list from 0; an index out of range leaves the dialog's own
    // preselection.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // The name after the filters: choosing a filter in a save dialog puts
    // the filter's first extension on the name, and the name proposed is
    // shown as it was proposed.
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    if (request.filterChanged) {
        // The captures by reference hold because the signal arrives while exec() below is running,
        // with these locals still alive.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
            const int filter = static_cast<int>(filters.indexOf(chosen)) + 1;
            if (filter < 1) return;
            // fileNameEdit is the object name in Qt's own dialog. A native dialog has no such
            // child, so the name then comes from the selection.
            auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            const QString name =
                field ? field->text() : QFileInfo(dialog.selectedFiles().value(0)).fileName();
            const FileDialogFilterChange change = request.filterChanged(filter, name.toStdString());
            if (!change.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(change.defaultExtension));
            const QString renamed = QString::fromStdString(change.fileName);
            // Writing only a changed name keeps the cursor and selection in the field when the
            // hook returns the same one.
            if (renamed != name) {
                if (field) field->setText(renamed);
                else dialog.selectFile(renamed);
            }
        });
    }

    FileDialogResult result;
    result.accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    result.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    // indexOf gives -1 for a filter not in the list, hence 0 here; the requested index is then
    // reported instead.
    if (result.filterIndex < 1) result.filterIndex = request.filterIndex;
    if (result.accepted) result.path = dialog.selectedFiles().first().toStdString();
    return result;
}
} // namespace

} // namespace uikit
