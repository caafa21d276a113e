#pragma once
// A document: title, path, modified flag and its views; saved and loaded
// through the binary archive. Owned by its document template.

#include "uikit/CommandTarget.h"

#include <memory>
#include <string>
#include <vector>

namespace plat { class Archive; }

namespace uikit {

class DocTemplate;
class Document;
class View;

// Watches a document without owning it: null once the document is freed.
// Code that runs a modal loop (a question, a dialog) over a document holds
// one across the loop, since other events may close the document meanwhile.
class DocumentGuard {
public:
    DocumentGuard() = default;
    explicit DocumentGuard(Document* document);
    Document* get() const { return alive_.expired() ? nullptr : document_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    Document* document_ = nullptr;
    std::weak_ptr<const void> alive_;
};

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;

    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return pathName_; }
    // Sets the path and the title (its file name); adds it to the recent files.
    virtual void SetPathName(const std::string& path, bool addToRecent = true);
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    DocTemplate* GetDocTemplate() const { return template_; }

    const std::vector<View*>& Views() const { return views_; }
    void AddView(View* view);
    void RemoveView(View* view);
    void UpdateAllViews();

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::string& path);
    virtual bool OnSaveDocument(const std::string& path);
    virtual void Serialize(plat::Archive& archive);

    // Save (path of the document, or "" when it has none) and Save As ("");
    // replace: the saved name becomes the document's path.
    virtual bool DoSave(const std::string& path, bool replace = true);
    bool DoFileSave();
    // Asks "Save changes to %s?" for a modified document; false on Cancel or a failed save.
    virtual bool SaveModified();
    // Closes every window of the document and frees it.
    virtual void OnCloseDocument();

private:
    friend class DocTemplate;
    friend class DocumentGuard;
    std::shared_ptr<const void> alive_ = std::make_shared<char>(0);
    std::string title_;
    std::string pathName_;
    bool modified_ = false;
    DocTemplate* template_ = nullptr;
    std::vector<View*> views_;
};

} // namespace uikit
