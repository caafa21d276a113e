#pragma once
// Finds the controls of a window that a user sees cut: a label, button or
// field narrower or lower than its text needs in its own font, and a label
// that shows its key mark "&" as a character (no field to give the key to).

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <string>
#include <vector>

namespace qbtest {

// The text as drawn: "&&" is one "&", a single "&" marks the next letter.
inline QString ShownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Whether every parent up to root (a scroll area's viewport among them)
// shows the whole of w: a control that its parent cuts is as cut as one
// narrower than its text.
inline bool ShownWhole(const QWidget* w, const QWidget* root)
{
    QRect rect = w->rect();
    for (const QWidget* at = w; at && at != root; at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        if (!parent)
            break;
        rect.translate(at->pos());
        if (!parent->rect().contains(rect))
            return false;
    }
    return true;
}

inline std::vector<std::string> CutControls(const QWidget* root)
{
    std::vector<std::string> cut;
    const auto name = [](const QWidget* w, const QString& text) {
        return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\"";
    };
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        const QFontMetrics metrics(w->font());
        if (!ShownWhole(w, root) && (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                                     qobject_cast<const QLineEdit*>(w)))
            cut.push_back(name(w, qobject_cast<const QLineEdit*>(w) ? qobject_cast<const QLineEdit*>(w)->text()
                                  : qobject_cast<const QLabel*>(w) ? qobject_cast<const QLabel*>(w)->text()
                                  : qobject_cast<const QAbstractButton*>(w)->text()) + " hidden in part by a parent");
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            const QString shown = label->buddy() ? ShownText(text) : text;
            if (!label->buddy() && ShownText(text) != text)
                cut.push_back(name(w, text) + " shows its \"&\"");
            if (label->width() < metrics.horizontalAdvance(shown) || label->height() < metrics.height())
                cut.push_back(name(w, text) + " cut");
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            const QString shown = ShownText(button->text());
            if (shown.isEmpty())
                continue;
            // A radio button or check box draws its indicator before the text.
            const bool indicator = qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w);
            const int need = metrics.horizontalAdvance(shown) + (indicator ? metrics.height() : 0);
            if (button->width() < need || button->height() < metrics.height())
                cut.push_back(name(w, button->text()) + " cut");
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            if (edit->height() < metrics.height() ||
                (!edit->text().isEmpty() && edit->width() < metrics.horizontalAdvance(edit->text())))
                cut.push_back(name(w, edit->text()) + " cut");
        }
    }
    return cut;
}

} // namespace qbtest
