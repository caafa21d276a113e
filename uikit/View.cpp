/*
 * Registers the view with its document and removes it on destruction, unless DetachDocument came
 * first.
 */
#include "uikit/View.h"

#include "uikit/Document.h"

namespace uikit {

View::View(Document* document, QWidget* parent) : QWidget(parent), document_(document) {
    if (document_) document_->AddView(this);
}

View::~View() {
    if (document_) document_->RemoveView(this);
}

} // namespace uikit
