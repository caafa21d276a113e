#pragma once
// A document type whose own document, view and frame arrive with a later
// part of the program: new windows of it open empty, with their titles;
// its files are neither read nor written, so no file can be damaged.

#include "appbase/ui/QuorbitDocument.h"
#include "uikit/View.h"

class CPlaceholderDoc : public CQuorbitDocument {
public:
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
};

class CPlaceholderView : public uikit::View {
    Q_OBJECT
public:
    explicit CPlaceholderView(uikit::Document* document);
};
