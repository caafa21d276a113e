#include "app/ui/PlaceholderDoc.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "uikit/DocTemplate.h"
#include "uikit/MessageBox.h"

namespace {
std::string TypeName(const uikit::Document& doc) {
    return doc.GetDocTemplate() ? doc.GetDocTemplate()->GetDocString(res::DocString::FileNewName) : std::string();
}
} // namespace

bool CPlaceholderDoc::OnOpenDocument(const std::string& path) {
    uikit::MessageBox(plat::Format("%s files cannot be opened by this version of the program:\n%s",
                                   TypeName(*this).c_str(), path.c_str()),
                      {}, uikit::MB_ICONERROR);
    return false;
}

bool CPlaceholderDoc::OnSaveDocument(const std::string& path) {
    uikit::MessageBox(plat::Format("%s files cannot be saved by this version of the program:\n%s",
                                   TypeName(*this).c_str(), path.c_str()),
                      {}, uikit::MB_ICONERROR);
    return false;
}

CPlaceholderView::CPlaceholderView(uikit::Document* document) : uikit::View(document) {
    setMinimumSize(200, 120);
    setAutoFillBackground(true);
}
