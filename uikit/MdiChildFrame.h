#pragma once
// An MDI child frame: a window inside the main frame that holds one view
// (or a splitter of views) of a document.

#include "uikit/CommandTarget.h"
#include "uikit/DocTemplate.h"
#include "uikit/Document.h"

#include <QMdiSubWindow>

namespace uikit {

class Document;
class View;

class MdiChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    MdiChildFrame(Document* document, DocTemplate* docTemplate);
    ~MdiChildFrame() override;

    // The frame that holds a widget, or nullptr.
    static MdiChildFrame* FrameOf(const QWidget* widget);

    // Creates the frame's client: by default one view.
    virtual bool CreateClient(const DocTemplate::ViewFactory& makeView);
    void InitialUpdateFrame();
    void UpdateTitle();

    // Null once the document is gone (the window may wait to be deleted).
    Document* GetDocument() const { return document_.get(); }
    DocTemplate* GetDocTemplate() const { return template_; }
    View* GetActiveView() const;
    void SetActiveView(View* view) { activeView_ = view; }

    // Closes without the save question (the document is closing).
    void DestroyWithoutAsking();

signals:
    // The frame closes (its document is still there): the last moment a
    // view can act on its document.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DocumentGuard document_;
    DocTemplate* template_;
    View* activeView_ = nullptr;
    bool closingQuietly_ = false;
};

} // namespace uikit
