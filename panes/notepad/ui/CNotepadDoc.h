#pragma once
// The notepad's document: a plain text file shown in its view's edit
// control. Files are read and written as bytes (Latin-1); a file over
// 1,048,575 bytes or holding a NUL byte is refused. Saving writes a
// temporary file renamed over the target, so a failed save leaves an
// existing file as it was.

#include "uikit/Document.h"

#include <string>

class CNotepadView;

class CNotepadDoc : public uikit::Document {
public:
    CNotepadDoc();

    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    // Save As without a name proposes the title cut before the first of
    // "-:#%;/\" followed by ".txt".
    bool DoSave(const std::string& path, bool replace = true) override;
    // Save: Save As when the file is read-only or gone, else onto it.
    bool SaveToCurrentFile();

    CNotepadView* FirstView() const;
    // The text read while the document had no view yet; the view takes it
    // when it is set up.
    std::u16string TakeLoadedText();
    // Whether the document's lines end in "\r\n" (kept from the file read).
    bool UsesCrLf() const { return crlf_; }

private:
    bool crlf_ = false;
    std::u16string loaded_;
};
