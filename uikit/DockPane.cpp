/*
 * Builds a dock widget that holds an empty placeholder until real content replaces it.
 */
#include "uikit/DockPane.h"

namespace uikit {

DockPane::DockPane(res::Id id, const QString& title, QWidget* parent) : QDockWidget(title, parent), id_(id) {
    // QMainWindow's saved layouts find panes by object name, so it must be unique and stable.
    setObjectName(QStringLiteral("Pane%1").arg(id));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    SetContent(nullptr);
}

void DockPane::SetContent(QWidget* content) {
    if (!content) content = new QWidget(this);
    content->setMinimumSize(120, 60);
    // Deleted later, as the old content may still be handling an event.
    if (QWidget* old = widget()) old->deleteLater();
    setWidget(content);
}

} // namespace uikit
