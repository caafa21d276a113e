/*
 * Loads and saves a notepad document whose text lives in its view. Opening checks and decodes the
 * file, then gives the text to the view or parks it in loaded_ until TakeLoadedText fetches it.
 * Saving runs from SaveToCurrentFile through DoSave, which settles the name, to OnSaveDocument,
 * which encodes the view's text. crlf_ carries the line ending from opening to saving.
 */
#include "panes/notepad/ui/CNotepadDoc.h"

#include "appbase/FrameServices.h"
#include "panes/notepad/NotepadText.h"
#include "panes/notepad/ui/CNotepadView.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "resources/ResourceIds.h"
#include "uikit/DocTemplate.h"
#include "uikit/MessageBox.h"

#include <QApplication>

#include <unistd.h>

CNotepadDoc::CNotepadDoc()
{
    OnCommand(res::ID_FILE_SAVE, [this] { SaveToCurrentFile(); });
}

// Returns null while no notepad view is attached, which callers must handle.
CNotepadView* CNotepadDoc::FirstView() const
{
    for (uikit::View* v : Views())
        if (auto* view = dynamic_cast<CNotepadView*>(v))
            return view;
    return nullptr;
}

// Moves the text out, so it can be fetched once per load.
std::u16string CNotepadDoc::TakeLoadedText()
{
    return std::move(loaded_);
}

bool CNotepadDoc::OnOpenDocument(const std::string& path)
{
    const std::optional<std::uint64_t> size = plat::FileSize(path);
    if (!size) {
        uikit::MessageBox("Failed to open document " + path + ".\nThe file cannot be read.", {}, uikit::MB_ICONERROR);
        return false;
    }
    // An oversized file is refused by its size before it is read; the read below gets the same
    // limit.
    if (*size > notepad::kMaxFileBytes) {
        uikit::MessageBox(notepad::LoadErrorMessage(notepad::LoadError::TooLarge, path), {}, uikit::MB_ICONERROR);
        return false;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = plat::ReadFileBytes(path, notepad::kMaxFileBytes);
    if (!bytes) {
        uikit::MessageBox("Failed to open document " + path + ".\nThe file cannot be read.", {}, uikit::MB_ICONERROR);
        return false;
    }
    const notepad::DecodedText text = notepad::DecodeFileBytes(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (text.error != notepad::LoadError::None) {
        uikit::MessageBox(notepad::LoadErrorMessage(text.error, path), {}, uikit::MB_ICONERROR);
        return false;
    }
    // Nothing of the document changes before this point, so a refused file leaves its text, line
    // ending and modified flag as they were.
    crlf_ = text.crlf;
    // The window opens after the document has read its file.
    if (CNotepadView* view = FirstView())
        view->SetText(text.text);
    else
        loaded_ = text.text;
    // Comes after SetText so that filling the view does not leave the document marked as modified.
    SetModifiedFlag(false);
    return true;
}

bool CNotepadDoc::OnSaveDocument(const std::string& path)
{
    // The text exists only in the view, so without one there is nothing to save.
    CNotepadView* view = FirstView();
    if (!view)
        return false;
    const notepad::EncodedText bytes = notepad::EncodeText(view->Text(), crlf_);
    if (!plat::WriteFileAtomic(path, bytes.bytes)) {
        plat::LogF(plat::LogLevel::Error, "Saving %s failed", path.c_str());
        uikit::MessageBox("Failed to save document " + path + ".\nThe file cannot be written.", {}, uikit::MB_ICONERROR);
        return false;
    }
    // The warning follows a completed write: the file already holds the '?' while the view keeps
    // its characters.
    if (bytes.unmapped > 0)
        uikit::MessageBox(std::to_string(bytes.unmapped) +
                              " characters that a text file of this kind cannot hold were saved as '?'.",
                          {}, uikit::MB_ICONWARNING);
    SetModifiedFlag(false);
    return true;
}

// An empty path asks the user for a name. With replace the document takes on the saved name;
// without it a copy is written and the document keeps its own path.
bool CNotepadDoc::DoSave(const std::string& path, bool replace)
{
    std::string name = path;
    if (name.empty()) {
        name = GetPathName();
        // Only Save As proposes a name from the title; a copy of an unnamed document starts with
        // an empty one.
        if (name.empty() && replace)
            name = notepad::ProposedSaveName(GetTitle());
        constexpr unsigned kHideReadOnly = 0x4;
        constexpr unsigned kPathMustExist = 0x800;
        if (!appbase::FrameServices().PromptFileName(name, replace ? res::IDS_SAVEFILE : res::IDS_SAVEFILECOPY,
                                                     kHideReadOnly | kPathMustExist, false,
                                                     GetDocTemplate() ? GetDocTemplate()->Id() : 0))
            return false;
    }
    // Override cursors stack, so this must be paired with the restore before any return.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(name);
    QApplication::restoreOverrideCursor();
    // A failed save renamed nothing: an existing file is as it was.
    if (!saved)
        return false;
    if (replace)
        SetPathName(name);
    return true;
}

bool CNotepadDoc::SaveToCurrentFile()
{
    const std::string& path = GetPathName();
    // Falls back to asking for a name when the document has none or its file is gone or not
    // writable.
    if (path.empty() || !plat::FileExists(path) || ::access(path.c_str(), W_OK) != 0)
        return DoSave({}, true);
    return DoSave(path, true);
}
