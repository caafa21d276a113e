/*
 * Connects the checker setup with the document framework's opening and saving. Opening reads the
 * file into a temporary structure, checks the outcome and the bus, and only then loads the setup,
 * so a refused file leaves the present setup as it was. The view mode is stored in the file too:
 * it goes to an existing view at once or waits for a view to collect it.
 */
#include "checker/protocol/ui/CBatDocument.h"

#include "checker/protocol/BatCheckTree.h"
#include "checker/protocol/BatFile.h"
#include "checker/protocol/ui/CBatView.h"
#include "platform/Archive.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "uikit/MessageBox.h"

namespace pchk {

CBatDocument::CBatDocument() : setup_(std::make_unique<CBatDoc>(this)) {}

CBatDocument::~CBatDocument() = default;

CBatView* CBatDocument::FirstView() const
{
    for (uikit::View* view : Views())
        if (auto* bat = dynamic_cast<CBatView*>(view)) return bat;
    return nullptr;
}

// Hands the mode out once: a second call returns nothing, so a later view falls back on its own
// mode.
std::optional<std::uint32_t> CBatDocument::TakeLoadedViewMode()
{
    std::optional<std::uint32_t> mode = loadedViewMode_;
    loadedViewMode_.reset();
    return mode;
}

bool CBatDocument::OnOpenDocument(const std::string& path)
{
    BatFileContents contents;
    // Starting as Damaged covers exceptions: if opening or reading throws, the result is never
    // assigned and the error text comes from the exception.
    BatFileResult result = BatFileResult::Damaged;
    std::string error;
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Read);
        plat::Archive archive(stream, plat::Archive::Mode::Load);
        result = ReadBatFile(archive, contents, &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    switch (result) {
    case BatFileResult::Ok:
        break;
    case BatFileResult::NotBatFile:
    case BatFileResult::BadVersion:
        uikit::MessageBox(error, {}, uikit::MB_OK);
        return false;
    case BatFileResult::Damaged:
        plat::LogF(plat::LogLevel::Error, "Opening %s failed: %s", path.c_str(), error.c_str());
        uikit::MessageBox(plat::Format("Failed to open document %s.\n%s", path.c_str(), error.c_str()), {},
                          uikit::MB_ICONERROR);
        return false;
    }
    if (!IsKnownBusMode(contents.busMode)) {
        // No view can show the checks of another bus.
        uikit::MessageBox(plat::Format("%s holds the checks of an unknown bus (%d).", path.c_str(), contents.busMode), {},
                          uikit::MB_ICONERROR);
        return false;
    }
    setup_->Load(contents);
    loadedViewMode_ = contents.viewMode;
    // With a view present the mode is used now and the waiting copy dropped. A view not yet
    // initialised merely remembers it and uses it in OnInitialUpdate.
    if (CBatView* view = FirstView()) {
        if (contents.viewMode) view->SetViewMode(*contents.viewMode);
        loadedViewMode_.reset();
    }
    // Cleared after loading, so that a document just opened counts as unmodified.
    uikit::Document::SetModifiedFlag(false);
    uikit::Document::UpdateAllViews();
    return true;
}

void CBatDocument::Serialize(plat::Archive& archive)
{
    if (!archive.IsStoring()) return;   // files are read by OnOpenDocument
    std::optional<std::uint32_t> viewMode;
    // Without a view the mode stays empty and the contents are written without one.
    if (CBatView* view = FirstView()) viewMode = view->GetViewMode();
    WriteBatFile(archive, setup_->Contents(viewMode));
}

} // namespace pchk
