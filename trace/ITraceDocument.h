#pragma once
// What a trace object needs of the document that embeds it.

class ITraceDocument {
public:
    virtual ~ITraceDocument() = default;
    // The user closed the document while a save of its trace ran.
    virtual bool IsClosePending() const = 0;
};
