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

// A save dialog's hook on a change of file type: given the filter now in
// use (1-based) and the name in the file-name field, the default extension
// and the name the field shows from then on.
struct FileDialogFilterChange {
    std::string defaultExtension;   // without the dot; "" keeps the dialog's
    std::string fileName;
};
using FileDialogFilterHook = std::function<FileDialogFilterChange(int filter, const std::string& fileName)>;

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
    FileDialogFilterHook filterChanged;  // none: a change of type changes nothing
};

struct FileDialogResult {
    bool accepted = false;
    std::string path;
    int filterIndex = 1;                // the filter the dialog ended on
};

using FileDialogResponder = std::function<FileDialogResult(const FileDialogRequest&)>;

// Every file dialog of the program: when the user chose a file (also one a
// test's responder chose), the chosen hook learns its path first.
FileDialogResult RunFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);
FileDialogResponder SetFileDialogResponder(FileDialogResponder responder);
using FileDialogChosenHook = std::function<void(const std::string& path)>;
FileDialogChosenHook SetFileDialogChosenHook(FileDialogChosenHook hook);

// "Name (*.a *.b)" as Qt reads it from a name and ';'-separated patterns.
std::string QtNameFilter(const FileDialogFilter& filter);

} // namespace uikit
