#include "app/ui/MdiClient.h"

#include "app/ui/WorkSpaceInterface.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MdiFrame.h"

bool CMdiClient::SubclassWindow(uikit::MdiFrame* frame) {
    if (frame_ || !frame) return false;
    frame_ = frame;
    connect(frame, &uikit::MdiFrame::childFrameCreated, this, &CMdiClient::OnCreated);
    connect(frame, &uikit::MdiFrame::childFrameDestroyed, this, &CMdiClient::OnDestroyed);
    return true;
}

void CMdiClient::OnCreated(uikit::MdiChildFrame* child) {
    if (workSpace_) workSpace_->AddWindow(child);
}

void CMdiClient::OnDestroyed(uikit::MdiChildFrame* child) {
    if (workSpace_) workSpace_->RemoveWindow(child);
}
