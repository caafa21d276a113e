#include "trace/ui/TraceViewKeys.h"

#include "uikit/MdiFrame.h"

#include <QShortcut>
#include <QWidget>

#include <vector>

namespace traceui {

std::span<const TraceViewKey> TraceViewKeys()
{
    static const std::vector<TraceViewKey> keys = {
        {QKeySequence(Qt::Key_X), res::ID_TRACE_MARKER_X_ACTIVE},
        {QKeySequence(Qt::SHIFT | Qt::Key_X), res::ID_TRACE_MARKER_X_ACTIVE},
        {QKeySequence(Qt::Key_Y), res::ID_TRACE_MARKER_Y_ACTIVE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Y), res::ID_TRACE_MARKER_Y_ACTIVE},
        {QKeySequence(Qt::Key_Z), res::ID_TRACE_MARKER_Z_ACTIVE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Z), res::ID_TRACE_MARKER_Z_ACTIVE},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), res::ID_TRACE_JUMP_FIRST},
        {QKeySequence(Qt::CTRL | Qt::Key_End), res::ID_TRACE_JUMP_LAST},
        {QKeySequence(Qt::CTRL | Qt::Key_T), res::ID_TRACE_JUMP_TRIGGER},
        {QKeySequence(Qt::CTRL | Qt::Key_L), res::ID_TRACE_JUMP_LINE_TIME},
        {QKeySequence(Qt::CTRL | Qt::Key_F), res::ID_TRACE_SEARCH_PATTERNS},
        {QKeySequence(Qt::Key_F3), res::Id(34037)},
        {QKeySequence(Qt::SHIFT | Qt::Key_F3), res::Id(34038)},
        {QKeySequence(Qt::Key_F2), res::ID_TRACE_NEXT_BOOKMARK},
        {QKeySequence(Qt::SHIFT | Qt::Key_F2), res::ID_TRACE_PREVIOUS_BOOKMARK},
        {QKeySequence(Qt::CTRL | Qt::Key_F2), res::ID_TRACE_TOGGLE_BOOKMARK},
        {QKeySequence(Qt::ALT | Qt::Key_F2), res::ID_TRACE_BOOKMARKS},
        {QKeySequence(Qt::Key_Tab), res::ID_TRACE_NEXT_EDGE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Tab), res::ID_TRACE_PREVIOUS_EDGE},
        {QKeySequence(Qt::Key_S), res::ID_TRACE_NEXT_SPLIT},
        {QKeySequence(Qt::SHIFT | Qt::Key_S), res::ID_TRACE_PREVIOUS_SPLIT},
        {QKeySequence(Qt::Key_Plus), res::ID_TRACE_ZOOM_IN},
        {QKeySequence(Qt::Key_Minus), res::ID_TRACE_ZOOM_OUT},
    };
    return keys;
}

void InstallTraceViewKeys(QWidget* view)
{
    for (const TraceViewKey& k : TraceViewKeys()) {
        auto* shortcut = new QShortcut(k.key, view);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, view, [view, id = k.command] {
            if (auto* frame = dynamic_cast<uikit::MdiFrame*>(view->window()))
                frame->ExecuteCommand(id);
        });
    }
}

} // namespace traceui
