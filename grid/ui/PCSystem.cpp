#include "grid/ui/PCSystem.h"

#include "grid/CNumberLocale.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>

namespace grid {

void ApplySystemSettings()
{
    const QLocale locale = QLocale::system();
    CNumberLocale number;
    number.decimalSeparator = locale.decimalPoint().toStdString();
    number.thousandsSeparator = locale.groupSeparator().toStdString();
    number.leadingZero = 1;
    const QString negative = locale.toString(-1.5, 'f', 1);
    if (negative.startsWith(QLatin1Char('(')))
        number.negativeOrder = 0;
    else if (negative.endsWith(QLatin1Char('-')))
        number.negativeOrder = negative.endsWith(QStringLiteral(" -")) ? 4 : 3;
    else
        number.negativeOrder = negative.startsWith(QStringLiteral("- ")) ? 2 : 1;
    number.currencySymbol = locale.currencySymbol().toStdString();
    const QString format = locale.dateFormat(QLocale::ShortFormat).toLower();
    const qsizetype d = format.indexOf(QLatin1Char('d')), m = format.indexOf(QLatin1Char('m')), y = format.indexOf(QLatin1Char('y'));
    number.dateOrder = (y >= 0 && y < m && y < d) ? 2 : (d >= 0 && d < m ? 1 : 0);
    for (QChar c : format)
        if (!c.isLetter()) {
            number.dateSeparator = QString(c).toStdString();
            break;
        }
    number.am = locale.amText().toStdString();
    number.pm = locale.pmText().toStdString();
    CNumberLocale::SetCurrent(number);

    const QPalette pal = QApplication::palette();
    CSystemColors colors;
    colors.windowText = FromQColor(pal.color(QPalette::WindowText));
    colors.window = FromQColor(pal.color(QPalette::Base));
    colors.buttonFace = FromQColor(pal.color(QPalette::Button));
    colors.buttonShadow = FromQColor(pal.color(QPalette::Dark));
    colors.buttonHighlight = FromQColor(pal.color(QPalette::Light));
    colors.highlight = FromQColor(pal.color(QPalette::Highlight));
    colors.highlightText = FromQColor(pal.color(QPalette::HighlightedText));
    CSystemColors::SetCurrent(colors);
}

} // namespace grid
