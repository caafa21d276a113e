#pragma once
// A document template: one document type with its string-table fields, its
// document, view and frame factories, and the documents it owns.

#include "resources/StringTable.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace uikit {

class Document;
class MdiChildFrame;
class MdiFrame;
class View;

class DocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using ViewFactory = std::function<View*(Document*)>;
    using FrameFactory = std::function<MdiChildFrame*(Document*, DocTemplate*)>;

    DocTemplate(res::Id id, DocumentFactory document, ViewFactory view, FrameFactory frame = {});
    ~DocTemplate();

    res::Id Id() const { return id_; }
    std::string GetDocString(res::DocString field) const { return res::DocTypeString(id_, field); }
    // Whether the file's extension is this type's (compared without regard to case).
    bool MatchesExtension(const std::string& path) const;

    // path "" : a new document. Returns the document or nullptr (nothing left behind).
    Document* OpenDocumentFile(const std::string& path, bool makeVisible = true);
    // A new document that fill makes in place of its own new document (a
    // copy of something the caller holds); its window is built after the
    // filling, for what the document then holds. nullptr when fill fails.
    Document* OpenDocumentWith(const std::function<bool(Document&)>& fill, bool makeVisible = true);
    // A new frame with a view of the document, inside the main frame.
    MdiChildFrame* CreateNewFrame(Document* document);

    const std::vector<std::unique_ptr<Document>>& Documents() const { return documents_; }
    void RemoveDocument(Document* document);   // frees it
    void CloseAllDocuments();

private:
    Document* OpenDocument(const std::function<bool(Document&)>& fill, const std::string& path, bool makeVisible);
    std::string NewTitle();

    res::Id id_;
    DocumentFactory documentFactory_;
    ViewFactory viewFactory_;
    FrameFactory frameFactory_;
    std::vector<std::unique_ptr<Document>> documents_;
    int untitledCount_ = 0;
};

} // namespace uikit
