#pragma once
// A docking pane of the main frame, named by its command identifier.

#include "resources/ResourceIds.h"

#include <QDockWidget>

namespace uikit {

class DockPane : public QDockWidget {
    Q_OBJECT
public:
    DockPane(res::Id id, const QString& title, QWidget* parent);

    res::Id Id() const { return id_; }
    // The pane's content (the pane takes ownership); nullptr leaves it empty.
    void SetContent(QWidget* content);
    QWidget* Content() const { return widget(); }

private:
    res::Id id_;
};

} // namespace uikit
