/*
 * Keeps a document's title, path and modified flag, and runs its open, save and close sequences.
 * Save and Save As both go through DoSave, which settles the name, leaves the writing to
 * OnSaveDocument and then, unless only a copy was wanted, adopts that name as the document's path.
 * Loading and storing share Serialize, and a std::exception thrown on the way is logged, shown to
 * the user and turned into false. Closing from the menu asks SaveModified first; OnCloseDocument
 * then destroys the frames before the template frees the document.
 */
#include "uikit/Document.h"

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/View.h"
#include "uikit/WinApp.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cstring>

namespace uikit {

// A null document leaves the weak reference empty, which counts as expired, so get() returns null.
DocumentGuard::DocumentGuard(Document* document)
    : document_(document), alive_(document ? document->alive_ : std::shared_ptr<const void>()) {}

Document::Document() {
    // File > Save, Save As and Close of the active document; a document type
    // with its own rules registers its own handlers over these.
    OnCommand(res::ID_FILE_SAVE, [this] { DoFileSave(); });
    OnCommand(res::ID_FILE_SAVE_AS, [this] { DoSave({}, true); });
    // SaveModified also returns false when the document was freed during its question, so the test
    // keeps OnCloseDocument from running on a dead object.
    OnCommand(res::ID_FILE_CLOSE, [this] {
        if (SaveModified()) OnCloseDocument();   // frees this document
    });
}

// alive_ is released after this body, together with the other members, and only then do the guards
// turn null.
Document::~Document() {
    for (View* v : views_) v->DetachDocument();
}

void Document::SetTitle(const std::string& title) {
    title_ = title;
    for (View* v : views_)
        if (auto* frame = MdiChildFrame::FrameOf(v)) frame->UpdateTitle();
}

void Document::SetPathName(const std::string& path, bool addToRecent) {
    pathName_ = path;
    SetTitle(plat::FileNameOf(path));
    if (addToRecent && WinApp::Instance()) WinApp::Instance()->AddToRecentFileList(path);
}

void Document::AddView(View* view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void Document::RemoveView(View* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }

void Document::UpdateAllViews() {
    for (View* v : views_) v->OnUpdate();
}

bool Document::OnNewDocument() {
    SetModifiedFlag(false);
    return true;
}

void Document::Serialize(plat::Archive&) {}

bool Document::OnOpenDocument(const std::string& path) {
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Read);
        plat::Archive archive(stream, plat::Archive::Mode::Load);
        Serialize(archive);
    } catch (const std::exception& e) {
        plat::LogF(plat::LogLevel::Error, "Opening %s failed: %s", path.c_str(), e.what());
        MessageBox(plat::Format("Failed to open document %s.\n%s", path.c_str(), e.what()), {}, MB_ICONERROR);
        return false;
    }
    // Cleared last, so that changes flagged while Serialize loads do not leave a freshly opened
    // document marked as modified.
    SetModifiedFlag(false);
    return true;
}

bool Document::OnSaveDocument(const std::string& path) {
    try {
        // Written to a temporary file beside path; renamed over it only when complete.
        plat::FileStream stream(path, plat::FileStream::Mode::Write);
        plat::Archive archive(stream, plat::Archive::Mode::Store);
        Serialize(archive);
        // A failed commit is thrown so that it shares the log entry, message and false result of
        // the catch below; the modified flag then stays as it was.
        if (!stream.Commit())
            throw plat::ArchiveError(stream.FailureCode() != 0
                                         ? std::string("The file cannot be written: ") + std::strerror(stream.FailureCode()) +
                                               ".\nThe file on disk is unchanged."
                                         : std::string("The file cannot be written."));
    } catch (const std::exception& e) {
        plat::LogF(plat::LogLevel::Error, "Saving %s failed: %s", path.c_str(), e.what());
        MessageBox(plat::Format("Failed to save document %s.\n%s", path.c_str(), e.what()), {}, MB_ICONERROR);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool Document::DoSave(const std::string& path, bool replace) {
    std::string newName = path;
    if (newName.empty()) {
        // An existing path is proposed as it is. Without one, a document titled Doc1 proposes Doc1
        // when replace is true and an empty name when a copy is saved.
        newName = pathName_.empty() && replace ? title_ : pathName_;
        if (!WinApp::Instance() ||
            !WinApp::Instance()->DoPromptFileName(newName, replace ? res::IDS_SAVEFILE : res::IDS_SAVEFILECOPY,
                                                  false, template_))
            return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(newName);
    QApplication::restoreOverrideCursor();
    if (!saved) return false;
    if (replace) SetPathName(newName);
    return true;
}

bool Document::DoFileSave() { return DoSave(pathName_, true); }

bool Document::SaveModified() {
    if (!IsModified()) return true;
    std::string name = pathName_.empty() ? title_ : plat::FileNameOf(pathName_);
    const DocumentGuard self(this);
    const int answer = MessageBox(plat::Format("Save changes to %s?", name.c_str()), {}, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (!self) return false;   // closed by another event while the question was up
    // No lands in the default: the caller may go on, and the modified flag stays set.
    switch (answer) {
    case IDCANCEL: return false;
    case IDYES: return DoFileSave();
    default: return true;
    }
}

void Document::OnCloseDocument() {
    // Frames first; each view detaches from the document as it goes.
    std::vector<MdiChildFrame*> frames;
    // Two views in one frame give one entry, otherwise that frame would be destroyed twice. The
    // frames are gathered beforehand because views_ can change while they are being destroyed.
    for (View* v : views_)
        if (auto* f = MdiChildFrame::FrameOf(v); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    for (MdiChildFrame* f : frames) f->DestroyWithoutAsking();
    // Has to come last, as no member may be touched once the template has deleted the document.
    if (template_) template_->RemoveDocument(this);   // deletes this
}

} // namespace uikit
