#pragma once
// The value that goes with a cell type's notification to its grid (the kit
// grid's OnCellTypeNotify and the packet grid's OnCellTypeEvent). It holds
// one of: nothing, a number (a check box's new value, a chosen entry's
// index), the text of a chosen entry, or the choices of a drop list about
// to open (which the grid may change). A receiver asks for the kind it
// expects and gets 0 or null when the notification carries another one, so
// no receiver ever reads a value as something it is not.
//
// Text and choices are the sender's own objects: they live while the
// notification is being answered, and no longer.

#include <QString>
#include <QStringList>

#include <variant>

namespace uikit {

class CellTypeParam {
public:
    CellTypeParam() = default;
    // A number; also what a plain 0 means.
    CellTypeParam(long long number) : value_(number) {}
    explicit CellTypeParam(const QString& text) : value_(&text) {}
    explicit CellTypeParam(QStringList& choices) : value_(&choices) {}
    CellTypeParam(const QString&&) = delete;
    CellTypeParam(QStringList&&) = delete;

    // The number sent; 0 when the notification carries none.
    long long Number() const
    {
        const long long* n = std::get_if<long long>(&value_);
        return n ? *n : 0;
    }
    // The text sent, or null.
    const QString* Text() const
    {
        const QString* const* t = std::get_if<const QString*>(&value_);
        return t ? *t : nullptr;
    }
    // The choices sent, or null.
    QStringList* Choices() const
    {
        QStringList* const* c = std::get_if<QStringList*>(&value_);
        return c ? *c : nullptr;
    }

private:
    std::variant<std::monostate, long long, const QString*, QStringList*> value_;
};

} // namespace uikit
