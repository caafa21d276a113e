#pragma once
// A view: a widget that shows a document; the child frame holds it.

#include "uikit/CommandTarget.h"

#include <QWidget>

#include <string>

namespace uikit {

class Document;

class View : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit View(Document* document, QWidget* parent = nullptr);
    ~View() override;

    Document* GetDocument() const { return document_; }
    virtual void OnInitialUpdate() {}
    virtual void OnUpdate() { update(); }
    // The title of the child window that holds the view; "" : the document's title.
    virtual std::string FrameTitle() const { return {}; }
    void DetachDocument() { document_ = nullptr; }

private:
    Document* document_;
};

} // namespace uikit
