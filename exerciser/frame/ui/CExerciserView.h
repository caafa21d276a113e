#pragma once
// The view class of the exerciser window type. The exerciser frame builds
// its client from the command input pane and the output log and never
// makes one; it stands for the document type's view.

#include "uikit/View.h"

class CExerciserView : public uikit::View {
    Q_OBJECT
public:
    explicit CExerciserView(uikit::Document* document, QWidget* parent = nullptr) : uikit::View(document, parent) {}
};
