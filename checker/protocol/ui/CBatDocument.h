#pragma once
// The protocol checker setup as a document of the program (template 132,
// ".pck" files): it carries the checker's setup and shows its one view.
// Opening a file of another kind or of a newer version says so and opens
// nothing; saving writes a temporary file renamed at the end.

#include "checker/protocol/CBatDoc.h"
#include "uikit/Document.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace pchk {

class CBatView;

class CBatDocument : public uikit::Document, public IBatDocOwner {
public:
    CBatDocument();
    ~CBatDocument() override;

    CBatDoc& Setup() { return *setup_; }
    const CBatDoc& Setup() const { return *setup_; }
    CBatView* FirstView() const;

    bool OnOpenDocument(const std::string& path) override;
    void Serialize(plat::Archive& archive) override;

    // The view mode read from the file, for the view's first update.
    std::optional<std::uint32_t> TakeLoadedViewMode();

    // IBatDocOwner
    void SetModifiedFlag(bool modified) override { uikit::Document::SetModifiedFlag(modified); }
    void UpdateAllViews() override { uikit::Document::UpdateAllViews(); }

private:
    std::unique_ptr<CBatDoc> setup_;
    std::optional<std::uint32_t> loadedViewMode_;
};

} // namespace pchk
