/*
 * Stores a cell's properties, formats its number for display, converts between data types and
 * merges cells. Setters write a value and its flag bit together, and readers trust the bit, so a
 * stale value behind a cleared bit stays hidden. Text and number_ are two stores for one content,
 * with the data type deciding which one is read; GetText fills the text from the number on demand.
 * Assignment and the copy and merge methods end in Copy, which moves flagged properties only.
 */
#include "grid/CPCCell.h"

#include "grid/CNumberLocale.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace grid {

CPCCell::CPCCell(const CPCCell& other) { *this = other; }

CPCCell& CPCCell::operator=(const CPCCell& other)
{
    if (this == &other)
        return *this;
    // Start from defaults and free the old extra memory, so nothing of this cell's former content
    // survives behind an unset bit.
    ClearAll();
    // Copied by hand because ClearAll leaves this pointer alone and Copy moves it only when its
    // bit is set.
    labelBitmap_ = other.labelBitmap_;
    flags_ = 0;
    CopyInfoFrom(other);
    // Values of unset properties travel too, as a plain copy would.
    number_ = other.number_;
    dataType_ = other.dataType_;
    return *this;
}

void CPCCell::ClearProperties()
{
    // These bits mark the data type, all eight colours, the border and both alignments as set. A
    // cleared cell therefore holds the system colours of this moment, and merging it into another
    // cell overwrites those properties there.
    flags_ = 0xF88F88;
    labelText_.clear();
    text_.clear();
    choiceText_.clear();
    mask_.clear();
    format_ = nullptr;
    style_ = nullptr;
    number_ = 0.0;
    decimals_ = 0;
    dataType_ = 1;
    readOnly_ = 0;
    param_ = -1;
    const CSystemColors& sys = CSystemColors::Current();
    textColor_ = sys.windowText;
    labelTextColor_ = sys.windowText;
    backColor_ = sys.window;
    labelBackColor_ = sys.buttonFace;
    hBackColor_ = sys.highlight;
    labelHBackColor_ = sys.highlight;
    hTextColor_ = sys.highlightText;
    labelHTextColor_ = sys.highlightText;
    border_ = 15;
    alignment_ = 0x21;
    labelAlignment_ = 0x21;
}

void CPCCell::ClearAll()
{
    // Resets the flags word, so the values cleared below already read as unset.
    ClearProperties();
    borderPen_ = nullptr;
    font_ = nullptr;
    bitmap_ = nullptr;
    cellType_ = -1;
    cellTypeEx_ = static_cast<std::uint32_t>(-1);
    extra_.reset();
    extraSize_ = 0;
}

int CPCCell::SetText(const std::string& text)
{
    text_ = text;
    dataType_ = kTypeText;
    if (text.empty()) {
        // Empty text counts as no text: GetText then returns null, not "".
        flags_ &= ~kText;
    } else {
        flags_ |= kText | kDataType;
    }
    return 0;
}

int CPCCell::SetNumber(double number)
{
    // Drops the old text; GetText writes the new one when asked.
    text_.clear();
    number_ = number;
    dataType_ = kTypeNumber;
    flags_ |= kText | kDataType;
    return 0;
}

const char* CPCCell::GetText()
{
    if (!IsPropertySet(kText))
        return nullptr;
    // Dates and currency amounts show their stored text, not number_.
    if (GetDataType() != kTypeNumber)
        return text_.c_str();
    // Large enough for the longest double: a sign, 309 whole digits, the point and the 60 decimals
    // allowed below make 371 characters.
    char buffer[400];
    const bool fixed = IsPropertySet(kDecimals);
    const int decimals = fixed ? std::max(0, std::min(decimals_, 60)) : 0;
    if (fixed) {
        char format[32];
        // Builds the format at run time; two decimals give "%1.2lf".
        std::snprintf(format, sizeof format, "%%1.%dlf", decimals);
        std::snprintf(buffer, sizeof buffer, format, number_);
    } else {
        std::snprintf(buffer, sizeof buffer, "%lf", number_);
    }
    std::string out = buffer;
    if (!fixed) {
        // Trims the six decimals "%lf" writes: 1234.5 goes from "1234.500000" to "1234.5", and 0.5
        // to ".5". The point stops the trimming from the right, so 100 becomes "100." and keeps
        // its zeros.
        const std::size_t first = out.find_first_not_of('0');
        out = first == std::string::npos ? std::string() : out.substr(first);
        const std::size_t last = out.find_last_not_of('0');
        out = last == std::string::npos ? std::string() : out.substr(0, last + 1);
    }
    if (!IsPropertySet(kRawNumber)) {
        const CNumberLocale& locale = CNumberLocale::Current();
        int digits = decimals;
        if (!fixed) {
            const std::size_t dot = out.rfind('.');
            // Asks the locale for just the decimals left after trimming, so it does not round
            // again: "1234.5" needs one, "100." none.
            digits = dot == std::string::npos ? 0 : static_cast<int>(out.size() - dot - 1);
        }
        std::string formatted;
        if (locale.FormatNumber(out, digits, &formatted)) {
            out = formatted;
        } else {
            for (std::size_t at = out.find('.'); at != std::string::npos; at = out.find('.', at + locale.decimalSeparator.size()))
                out.replace(at, 1, locale.decimalSeparator);
        }
    }
    // A raw 100 is still "100." here and loses its point; a raw 0 has shrunk to "." and ends up
    // empty, which the next step turns into "0".
    if (!out.empty() && out.back() == '.') {
        while (!out.empty() && out.back() == '.')
            out.pop_back();
    }
    if (out.empty())
        out = "0";
    // Kept in the member because the returned pointer must outlive this call; it holds until the
    // text next changes.
    text_ = out;
    return text_.c_str();
}

int CPCCell::GetTextString(std::string* text)
{
    if (!IsPropertySet(kText))
        return 1;
    *text = GetText();
    return 0;
}

double CPCCell::ParseNumber(const std::string& text) const { return CNumberLocale::Current().ParseNumber(text); }

double CPCCell::GetNumberValue() const
{
    if (!IsPropertySet(kText))
        return 0.0;
    // These types keep their value in number_; other types are parsed from the text at each call.
    const int type = GetDataType();
    if (type == kTypeNumber || type == kTypeDate || type == kTypeCurrency)
        return number_;
    return ParseNumber(text_);
}

int CPCCell::GetNumber(long* number) const
{
    if (!IsPropertySet(kText))
        return 1;
    // The fraction is cut toward zero, so -2.7 gives -2; NaN and infinity give 0.
    const double value = GetNumberValue();
    *number = std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<long>(value) : 0;
    return 0;
}

std::string CPCCell::DisplayText()
{
    const char* text = GetText();
    return text ? text : std::string();
}

int CPCCell::SetDataType(int type)
{
    // Without the bit the type only reads as text by default, so setting it must still go through.
    if (dataType_ == type && IsPropertySet(kDataType))
        return 0;
    if (IsPropertySet(kText)) {
        const CNumberLocale& locale = CNumberLocale::Current();
        switch (type) {
        case kTypeNumber:
            // DisplayText still formats by the old type here, because dataType_ changes only at
            // the end of this method.
            number_ = ParseNumber(DisplayText());
            text_.clear();
            break;
        case kTypeDate: {
            double value = 0.0;
            const int result = locale.ParseDate(DisplayText(), &value);
            // Text that is no date stores 0, and a date out of range stores -1. The text itself is
            // kept and still shown.
            number_ = result == 0 ? value : (result == 1 ? 0.0 : -1.0);
            break;
        }
        case kTypeCurrency:
            if (GetDataType() == kTypeNumber) {
                char buffer[400];
                // The number stays as it is; only the text is written, with two decimals and no
                // locale symbols.
                std::snprintf(buffer, sizeof buffer, "%.2f", number_);
                text_ = buffer;
            } else {
                double amount = 0.0;
                number_ = locale.ParseCurrency(DisplayText(), &amount) ? std::trunc(amount) : 0.0;
            }
            break;
        default:
            break;
        }
    }
    dataType_ = type;
    flags_ |= kDataType;
    return 0;
}

int CPCCell::SetLabelText(const std::string& text)
{
    labelText_ = text;
    if (text.empty())
        flags_ &= ~kLabelText;
    else
        flags_ |= kLabelText;
    return 0;
}

int CPCCell::GetChoiceTextString(std::string* text) const
{
    if (!IsPropertySet(kChoice))
        return 1;
    *text = choiceText_;
    return 0;
}

int CPCCell::SetLabelBitmap(const void* bitmap)
{
    labelBitmap_ = bitmap;
    if (bitmap)
        flags_ |= kLabelBitmap;
    else
        flags_ &= ~kLabelBitmap;
    return 0;
}

int CPCCell::SetColor(PCColor* slot, std::uint32_t bit, std::int64_t color)
{
    // Only the bit is cleared; the getter then falls back to the system colour.
    if (color < 0) {
        flags_ &= ~bit;
    } else {
        *slot = static_cast<PCColor>(color);
        flags_ |= bit;
    }
    return 0;
}

void CPCCell::SetExtraMemRaw(const void* data, std::uint32_t size)
{
    // The old block is freed first, so data must not point into it. The bit is set even for null,
    // zero size or failed allocation; the property is then set but empty.
    extra_.reset();
    extraSize_ = 0;
    flags_ |= kExtraMem;
    if (!data || size == 0)
        return;
    extra_.reset(new (std::nothrow) std::uint8_t[size]);
    if (!extra_)
        return;
    std::memcpy(extra_.get(), data, size);
    extraSize_ = size;
}

void CPCCell::Copy(const CPCCell& s, CPCCell* t)
{
    // Copying onto itself would free the extra memory before reading it.
    if (&s == t)
        return;
    const std::uint32_t f = s.flags_;
    // Bits are added, never removed, so the target keeps what the source leaves unset.
    t->flags_ |= f;
    if (f & kFormat) t->format_ = s.format_;
    if (f & kStyle) t->style_ = s.style_;
    // Both stores travel together, since the data type that chooses between them has its own bit.
    if (f & kText) {
        t->text_ = s.text_;
        t->number_ = s.number_;
    }
    if (f & kLabelText) t->labelText_ = s.labelText_;
    if (f & kChoice) t->choiceText_ = s.choiceText_;
    if (f & kMask) t->mask_ = s.mask_;
    if (f & kDataType) t->dataType_ = s.dataType_;
    if (f & kReadOnly) t->readOnly_ = s.readOnly_;
    if (f & kParam) t->param_ = s.param_;
    if (f & kDecimals) t->decimals_ = s.decimals_;
    if (f & kCellType) t->cellType_ = s.cellType_;
    if (f & kCellTypeEx) t->cellTypeEx_ = s.cellTypeEx_;
    if (f & kTextColor) t->textColor_ = s.textColor_;
    if (f & kBackColor) t->backColor_ = s.backColor_;
    if (f & kHTextColor) t->hTextColor_ = s.hTextColor_;
    if (f & kHBackColor) t->hBackColor_ = s.hBackColor_;
    if (f & kLabelTextColor) t->labelTextColor_ = s.labelTextColor_;
    if (f & kLabelBackColor) t->labelBackColor_ = s.labelBackColor_;
    if (f & kLabelHTextColor) t->labelHTextColor_ = s.labelHTextColor_;
    if (f & kLabelHBackColor) t->labelHBackColor_ = s.labelHBackColor_;
    if (f & kBorder) t->border_ = s.border_;
    if (f & kBorderPen) t->borderPen_ = s.borderPen_;
    if (f & kFont) t->font_ = s.font_;
    if (f & kBitmap) t->bitmap_ = s.bitmap_;
    if (f & kLabelBitmap) t->labelBitmap_ = s.labelBitmap_;
    if (f & kAlignment) t->alignment_ = s.alignment_;
    if (f & kLabelAlignment) t->labelAlignment_ = s.labelAlignment_;
    if (f & kExtraMem) {
        // The block is duplicated, unlike the font, pen, bitmap, format and style pointers, which
        // both cells then share. If allocation fails, the target has the bit set with no data.
        t->extra_.reset();
        t->extraSize_ = 0;
        if (s.extra_ && s.extraSize_) {
            t->extra_.reset(new (std::nothrow) std::uint8_t[s.extraSize_]);
            if (t->extra_) {
                std::memcpy(t->extra_.get(), s.extra_.get(), s.extraSize_);
                t->extraSize_ = s.extraSize_;
            }
        }
    }
}

} // namespace grid
