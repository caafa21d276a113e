#pragma once
// The base of every document of Quorbit5 but the text document: Save and
// Save As go through the program's file dialog with a file name proposed
// from the title, and device replies arrive through OnDeviceMessage.

#include "comm/DeviceMessageConsumer.h"
#include "uikit/Document.h"

class QWidget;

class CQuorbitDocument : public uikit::Document, public IDeviceMessageConsumer {
public:
    CQuorbitDocument();
    ~CQuorbitDocument() override;

    bool OnNewDocument() override;
    bool DoSave(const std::string& path, bool replace = true) override;
    // true when the document took (and now owns) the reply; the base takes none.
    bool OnDeviceMessage(CMessage* message) override;

    // The window that was the main window when the document was created.
    QWidget* GetCreatorWindow() const { return creatorWindow_; }

private:
    QWidget* creatorWindow_;
};
