#pragma once
// The texts a window cuts at its present size: every shown label, check or
// radio button, push button, line edit and tab bar whose width (its
// contents' width for a label, the frame-less text area for an edit) is
// less than its text needs in its own font. Geometry against font metrics,
// so the verdict holds for any font the machine has. Lay the window out
// (show it, or process the layout) before asking.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QWidget>

#include <string>
#include <vector>

namespace qbtest {

// "Kind 'text' (object name): w < needed" for each cut text.
inline std::vector<std::string> ClippedTexts(const QWidget& window)
{
    std::vector<std::string> cut;
    auto add = [&cut](const char* kind, const QWidget* w, const QString& text, int have, int need) {
        cut.push_back(std::string(kind) + " '" + text.toStdString() + "' (" + w->objectName().toStdString() +
                      "): " + std::to_string(have) + " < " + std::to_string(need));
    };
    auto plain = [](QString text) { return text.remove(QLatin1Char('&')).split(QLatin1Char('\n')); };
    auto widest = [&plain](const QFontMetrics& fm, const QString& text) {
        int w = 0;
        for (const QString& line : plain(text))
            w = std::max(w, fm.horizontalAdvance(line));
        return w;
    };
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
                Qt::mightBeRichText(label->text()))
                continue;
            const int have = label->contentsRect().width() - 2 * label->margin();
            const int need = widest(fm, label->text());
            if (have < need)
                add("label", w, label->text(), have, need);
        } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->text().isEmpty() || w->inherits("QToolButton"))
                continue;
            const int need = button->sizeHint().width();
            if (w->width() < need)
                add(qobject_cast<const QRadioButton*>(w) ? "radio" : qobject_cast<const QCheckBox*>(w) ? "check" : "button",
                    w, button->text(), w->width(), need);
        } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
            if (edit->text().isEmpty())
                continue;
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.rect = edit->rect();
            option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            const QRect area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            const QMargins m = edit->textMargins();
            const int have = area.width() - m.left() - m.right() - 4;   // the edit's own 2 px each side
            const int need = fm.horizontalAdvance(edit->text());
            if (have < need)
                add("field", w, edit->text(), have, need);
        } else if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
            int need = 0;
            for (int i = 0; i < tabs->count(); ++i)
                need += tabs->tabRect(i).width();
            if (tabs->width() < need)
                add("tab row", w, tabs->count() ? tabs->tabText(0) : QString(), tabs->width(), need);
        }
    }
    return cut;
}

} // namespace qbtest
