/*
 * Reads and merges the properties of a grid cell, where a bit in flags_ decides whether a stored
 * value counts. Getters fall back to the application palette, empty text or zero for unset
 * properties. A number takes precedence over text, and both conversions use the default locale.
 */
#include "uikit/GridCell.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>

namespace uikit {

QString GridCell::GetText() const
{
    // Negative decimals mean up to 15 significant digits; with decimals 2, the number 2.5 shows
    // two places, as 2.50 in an English locale.
    if (IsPropertySet(kNumber))
        return decimals_ >= 0 ? QLocale().toString(number_, 'f', decimals_) : QLocale().toString(number_, 'g', 15);
    return IsPropertySet(kText) ? text_ : QString();
}

void GridCell::SetNumber(double number, int decimals)
{
    number_ = number;
    decimals_ = decimals;
    text_.clear();
    // kText is set too, so a check for text also holds for a number cell.
    flags_ |= kText | kNumber;
}

double GridCell::GetNumber() const
{
    if (IsPropertySet(kNumber))
        return number_;
    // Text that does not parse as a number gives 0.
    return IsPropertySet(kText) ? QLocale().toDouble(text_) : 0.0;
}

QColor GridCell::GetTextColor() const { return IsPropertySet(kTextColor) ? textColor_ : QApplication::palette().color(QPalette::Text); }
QColor GridCell::GetBackColor() const { return IsPropertySet(kBackColor) ? backColor_ : QApplication::palette().color(QPalette::Base); }
QColor GridCell::GetHTextColor() const
{
    return IsPropertySet(kHTextColor) ? hTextColor_ : QApplication::palette().color(QPalette::HighlightedText);
}
QColor GridCell::GetHBackColor() const
{
    return IsPropertySet(kHBackColor) ? hBackColor_ : QApplication::palette().color(QPalette::Highlight);
}

void GridCell::AddInfoFrom(const GridCell& s)
{
    const std::uint32_t f = s.flags_;
    if (f & (kText | kNumber)) {
        text_ = s.text_;
        number_ = s.number_;
        decimals_ = s.decimals_;
        // Text and number are replaced together: merging plain text (0x1) into a number cell (0x3)
        // must leave 0x1, or GetText would go on showing the old number.
        flags_ = (flags_ & ~(kText | kNumber)) | (f & (kText | kNumber));
    }
    if (f & kLabel) label_ = s.label_;
    if (f & kTextColor) textColor_ = s.textColor_;
    if (f & kBackColor) backColor_ = s.backColor_;
    if (f & kHTextColor) hTextColor_ = s.hTextColor_;
    if (f & kHBackColor) hBackColor_ = s.hBackColor_;
    if (f & kAlignment) alignment_ = s.alignment_;
    if (f & kCellType) cellType_ = s.cellType_;
    if (f & kCellTypeEx) cellTypeEx_ = s.cellTypeEx_;
    if (f & kFont) font_ = s.font_;
    if (f & kParam) param_ = s.param_;
    if (f & kReadOnly) readOnly_ = s.readOnly_;
    if (f & kBorder) border_ = s.border_;
    flags_ |= f & ~(kText | kNumber);
}

} // namespace uikit
