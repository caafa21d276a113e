/*
 * Creates documents through the factories, owns them until they are removed, and matches file
 * paths to the type. Opening a path, a new document or a caller's filling all go through
 * OpenDocument, which registers the document, fills it, names it and only then builds its window.
 * A failure at filling or at the window removes the document again, so the caller gets nullptr and
 * documents_ keeps no trace of it.
 */
#include "uikit/DocTemplate.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "uikit/Document.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MdiFrame.h"
#include "uikit/View.h"
#include "uikit/WinApp.h"

#include <algorithm>

namespace uikit {

DocTemplate::DocTemplate(res::Id id, DocumentFactory document, ViewFactory view, FrameFactory frame)
    : id_(id), documentFactory_(std::move(document)), viewFactory_(std::move(view)), frameFactory_(std::move(frame)) {}

DocTemplate::~DocTemplate() = default;

bool DocTemplate::MatchesExtension(const std::string& path) const {
    const std::string ext = GetDocString(res::DocString::FilterExt);
    const std::string pathExt = plat::ExtensionOf(path);
    if (!ext.empty() && plat::EqualsNoCase(pathExt, ext)) return true;
    // The further patterns of the filter name: "Text Files (*.tra;*.txt)".
    const std::string filter = GetDocString(res::DocString::FilterName);
    const std::size_t open = filter.rfind('(');
    const std::size_t close = filter.rfind(')');
    // The last pair of brackets is used, so a name may contain others; a file without an extension
    // matches no pattern.
    if (pathExt.empty() || open == std::string::npos || close == std::string::npos || close < open) return false;
    std::size_t start = open + 1;
    while (start < close) {
        std::size_t end = filter.find(';', start);
        // The last pattern ends at the bracket: in "Text Files (*.tra;*.txt)" the first runs from
        // 12 to 17, the second from 18 to 23.
        if (end == std::string::npos || end > close) end = close;
        const std::string pattern = filter.substr(start, end - start);
        // Dropping the star leaves ".txt", compared with the path's extension; blanks are not
        // trimmed, so one after a semicolon prevents a match.
        if (pattern.size() > 1 && pattern[0] == '*' && plat::EqualsNoCase(pattern.substr(1), pathExt)) return true;
        start = end + 1;
    }
    return false;
}

std::string DocTemplate::NewTitle() {
    // The count only rises, so a number is not reused after its document closes; with no name the
    // first title is "Untitled1".
    std::string base = GetDocString(res::DocString::DocName);
    if (base.empty()) base = "Untitled";
    return base + std::to_string(++untitledCount_);
}

Document* DocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible) {
    if (path.empty()) return OpenDocumentWith([](Document& doc) { return doc.OnNewDocument(); }, makeVisible);
    return OpenDocument([&path](Document& doc) { return doc.OnOpenDocument(path); }, path, makeVisible);
}

Document* DocTemplate::OpenDocumentWith(const std::function<bool(Document&)>& fill, bool makeVisible) {
    return OpenDocument(fill, {}, makeVisible);
}

Document* DocTemplate::OpenDocument(const std::function<bool(Document&)>& fill, const std::string& path,
                                    bool makeVisible) {
    if (!documentFactory_) return nullptr;
    std::unique_ptr<Document> owned = documentFactory_();
    if (!owned) return nullptr;
    Document* doc = owned.get();
    // Set before fill runs, so the document already knows its template and is listed while it
    // loads.
    doc->template_ = this;
    documents_.push_back(std::move(owned));

    if (!fill(*doc)) {
        RemoveDocument(doc);
        return nullptr;
    }
    if (path.empty()) doc->SetTitle(NewTitle());
    else doc->SetPathName(path);
    if (makeVisible) {
        MdiChildFrame* frame = CreateNewFrame(doc);
        if (!frame) {
            RemoveDocument(doc);
            return nullptr;
        }
        frame->InitialUpdateFrame();
    }
    return doc;
}

MdiChildFrame* DocTemplate::CreateNewFrame(Document* document) {
    MdiFrame* main = WinApp::Instance() ? WinApp::Instance()->MainWindow() : nullptr;
    if (!main || !viewFactory_) return nullptr;
    MdiChildFrame* frame = frameFactory_ ? frameFactory_(document, this) : new MdiChildFrame(document, this);
    if (!frame) return nullptr;
    // The frame is not yet in the main window here, so a failed client means deleting it by hand.
    if (!frame->CreateClient(viewFactory_)) {
        delete frame;
        return nullptr;
    }
    main->AddChildFrame(frame);
    return frame;
}

void DocTemplate::RemoveDocument(Document* document) {
    auto it = std::find_if(documents_.begin(), documents_.end(), [&](const auto& d) { return d.get() == document; });
    if (it == documents_.end()) return;
    // Taken out of the list before it is destroyed at the end of the function, so the destructor
    // runs with documents_ already consistent.
    std::unique_ptr<Document> doomed = std::move(*it);
    documents_.erase(it);
}

// Ends only if each OnCloseDocument takes its document out of documents_.
void DocTemplate::CloseAllDocuments() {
    while (!documents_.empty()) documents_.back()->OnCloseDocument();
}

} // namespace uikit
