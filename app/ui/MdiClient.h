#pragma once
// Watches the main frame's MDI area so that the workspace pane knows every
// child window: a new window is added, a closing one removed.

#include <QObject>

class IWorkSpace;
namespace uikit { class MdiChildFrame; class MdiFrame; }

class CMdiClient : public QObject {
    Q_OBJECT
public:
    explicit CMdiClient(QObject* parent = nullptr) : QObject(parent) {}

    void SetWorkSpace(IWorkSpace* workSpace) { workSpace_ = workSpace; }
    // Starts watching the frame's child windows; false when already watching.
    bool SubclassWindow(uikit::MdiFrame* frame);
    bool IsAttached() const { return frame_ != nullptr; }

private:
    void OnCreated(uikit::MdiChildFrame* child);
    void OnDestroyed(uikit::MdiChildFrame* child);

    IWorkSpace* workSpace_ = nullptr;
    uikit::MdiFrame* frame_ = nullptr;
};
