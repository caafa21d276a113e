#pragma once
// The child frame of serial trace documents: its view can be split into an
// upper and a lower view of the same document (two rows at most).

#include "uikit/MdiChildFrame.h"

class QSplitter;

class CChildFrame : public uikit::MdiChildFrame {
    Q_OBJECT
public:
    CChildFrame(uikit::Document* document, uikit::DocTemplate* docTemplate);

    bool CreateClient(const uikit::DocTemplate::ViewFactory& makeView) override;
    // Adds the lower view; false when already split.
    bool Split();
    int RowCount() const;

    static constexpr int kMaxRows = 2;
    static constexpr int kMinPaneSize = 10;

private:
    QSplitter* splitter_ = nullptr;
    uikit::DocTemplate::ViewFactory makeView_;
};
