#pragma once
// Command tables: command identifiers mapped to handlers and update handlers.
// Windows, documents and the application object each carry one; the main
// frame routes a command through the active view, its document, its child
// frame, the main frame and the application, first handler wins.

#include "uikit/CmdUI.h"

#include <functional>
#include <map>
#include <vector>

namespace uikit {

class CommandTarget {
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(res::Id)>;
    using UpdateHandler = std::function<void(CmdUI&)>;

    virtual ~CommandTarget() = default;

    void OnCommand(res::Id id, Handler handler);
    void OnCommandRange(res::Id first, res::Id last, RangeHandler handler);
    void OnUpdate(res::Id id, UpdateHandler handler);
    void OnUpdateRange(res::Id first, res::Id last, std::function<void(CmdUI&)> handler);

    // true when this table handled the command.
    virtual bool OnCmdMsg(res::Id id);
    // true when this table has an update handler for it (ui then holds the state).
    virtual bool OnUpdateCmdUI(CmdUI& ui);
    bool HasCommandHandler(res::Id id) const;

private:
    struct Range {
        res::Id first, last;
        RangeHandler handler;
    };
    struct UpdateRange {
        res::Id first, last;
        UpdateHandler handler;
    };
    std::map<res::Id, Handler> handlers_;
    std::vector<Range> ranges_;
    std::map<res::Id, UpdateHandler> updates_;
    std::vector<UpdateRange> updateRanges_;
};

} // namespace uikit
