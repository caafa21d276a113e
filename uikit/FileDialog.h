#pragma once
// The system's file dialog as the program uses it. Tests install a
// responder that answers in place of the user.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace uikit {

struct FileDialogFilter {
    std::string name;      // shown text
    std::string pattern;   // ';'-separated patterns
};

struct FileDialogRequest {
    std::string title;
    std::string folder;                 // start folder ("" : the dialog's choice)
    std::string fileName;               // proposed name
    std::vector<FileDialogFilter> filters;
    int filterIndex = 1;                // 1-based preselected filter
    std::string defaultExtension;       // without the dot
    bool open = true;
    bool fileMustExist = false;
    bool pathMustExist = false;
    // Called when the user picks another file type (1-based filter index):
    // may rewrite the typed file name and the default extension. A
    // responder calls it to play such a pick.
    std::function<void(int filterIndex, std::string& fileName, std::string& defaultExtension)> onTypeChanged;
};

struct FileDialogResult {
    bool accepted = false;
    std::string path;
    int filterIndex = 1;                // the filter the dialog ended on
};

using FileDialogResponder = std::function<FileDialogResult(const FileDialogRequest&)>;

FileDialogResult RunFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);
FileDialogResponder SetFileDialogResponder(FileDialogResponder responder);

// "Name (*.a *.b)" as Qt reads it from a name and ';'-separated patterns.
std::string QtNameFilter(const FileDialogFilter& filter);

} // namespace uikit
