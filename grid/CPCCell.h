/*
 * Holds everything one grid cell can carry and answers each question about it through a flags
 * word. A setter stores the value and raises its bit; a getter looks at the bit first and
 * otherwise returns a fixed default or the current system colour. The same bits steer merging, so
 * cells can be layered: start from a default cell, then add the set properties of others on top.
 * Content is either text or a number, chosen by the data type, and reading a number cell's text
 * writes the formatted result back into the cell.
 */
#pragma once
// One cell of the packet grid: its text or number, label, choices, mask,
// colours, font, bitmaps, alignment, border and cell type. Every property has
// a bit in the flags word that says whether it is set; unset properties read
// their defaults and copying moves only the set ones. Fonts, pens, bitmaps,
// the format object and the style cell belong to whoever set them.

#include "grid/CSystemColors.h"

#include <cstdint>
#include <memory>
#include <string>

namespace grid {

// Needed because the format interface below takes a cell before the class is defined.
class CPCCell;

// Applied to every fetched cell that names it.
class CPCCellFormat {
public:
    // Virtual so an owner can delete a format through this base; the cell itself does not delete
    // the format it points to.
    virtual ~CPCCellFormat() = default;
    // The cell arrives writable, so an implementation can change it through the public setters.
    virtual void Apply(CPCCell* cell) = 0;
};

class CPCCell {
public:
    // Each value is a single bit, so they can be combined with |. kRawNumber stands for no stored
    // value: it makes GetText skip the locale's formatting, and it travels with the other bits
    // when cells are copied or merged.
    enum : std::uint32_t {
        kText = 0x1, kMask = 0x2, kChoice = 0x4, kDataType = 0x8, kParam = 0x10, kCellType = 0x20,
        kCellTypeEx = 0x40, kTextColor = 0x80, kBackColor = 0x100, kHTextColor = 0x200, kHBackColor = 0x400,
        kBorder = 0x800, kBorderPen = 0x1000, kFont = 0x2000, kBitmap = 0x4000, kAlignment = 0x8000,
        kExtraMem = 0x10000, kLabelText = 0x20000, kLabelBitmap = 0x40000, kLabelAlignment = 0x80000,
        kLabelTextColor = 0x100000, kLabelBackColor = 0x200000, kLabelHTextColor = 0x400000,
        kLabelHBackColor = 0x800000, kFormat = 0x1000000, kStyle = 0x2000000, kReadOnly = 0x4000000,
        kDecimals = 0x8000000, kRawNumber = 0x10000000,
    };
    // GetText and GetNumberValue depend on these: only kTypeNumber is formatted from the number,
    // while number, date and currency all return the stored number as their value.
    enum DataType : int { kTypeText = 1, kTypeNumber = 2, kTypeDate = 4, kTypeCurrency = 5 };

    // ClearAll overrides the member initialisers below, so a new cell already has its colours,
    // border, alignments and data type marked as set, though no text.
    CPCCell() { ClearAll(); }
    CPCCell(const CPCCell& other);
    CPCCell& operator=(const CPCCell& other);
    // Frees only the extra memory; the other pointers are left to their owners.
    virtual ~CPCCell() = default;

    // Resets the flags word and most values. Font, border pen, bitmap, cell type and extra memory
    // keep their stored values but read as unset; ClearAll resets those as well.
    void ClearProperties();
    void ClearAll();

    std::uint32_t GetPropertyFlags() const { return flags_; }
    // Replaces the whole word without touching the values: raising a bit exposes whatever is
    // stored, and lowering one hides it. Passing 0 to a fresh cell leaves it with nothing to pass
    // on, so that a merge carries only what is set afterwards.
    void SetPropertyFlags(std::uint32_t flags) { flags_ = flags; }
    // With several bits in mask, one set bit is enough for true.
    bool IsPropertySet(std::uint32_t mask) const { return (flags_ & mask) != 0; }

    // Text and number.
    int SetText(const std::string& text);
    // Null while unset; a number cell formats its number (and keeps the text).
    const char* GetText();
    // Returns 0 and fills text, or returns 1 and leaves it alone when no text is set. It is not
    // const because GetText may store a newly formatted number.
    int GetTextString(std::string* text);
    // Measures the stored text. SetNumber empties it, so for a number cell call GetText first.
    int GetTextLength() const { return IsPropertySet(kText) ? static_cast<int>(text_.size()) : 0; }
    int SetNumber(double number);
    double GetNumberValue() const;
    // Returns 1 without writing when no text or number is set.
    int GetNumber(long* number) const;
    // Stored number, raw (no conversion from the text).
    double StoredNumber() const { return number_; }
    // Any value is stored as given; GetText limits it to 0 to 60 when formatting. Setting 0
    // differs from leaving it unset: 2.5 then shows no decimals, while an unset cell shows "2.5"
    // in the default locale.
    int SetDecimals(int decimals) { decimals_ = decimals; flags_ |= kDecimals; return 0; }
    int GetDecimals() const { return IsPropertySet(kDecimals) ? decimals_ : 0; }
    // Converts the content already held, so calling it before or after SetText gives different
    // results. SetText and SetNumber choose their own type again.
    int SetDataType(int type);
    // The fallback 1 is kTypeText.
    int GetDataType() const { return IsPropertySet(kDataType) ? dataType_ : 1; }
    double ParseNumber(const std::string& text) const;

    int SetLabelText(const std::string& text);
    const char* GetLabelText() const { return IsPropertySet(kLabelText) ? labelText_.c_str() : nullptr; }
    int GetLabelTextLength() const { return IsPropertySet(kLabelText) ? static_cast<int>(labelText_.size()) : 0; }
    // Unlike SetText and SetLabelText, empty text still counts as set, so GetChoiceText returns ""
    // and not null.
    int SetChoiceText(const std::string& text) { choiceText_ = text; flags_ |= kChoice; return 0; }
    const char* GetChoiceText() const { return IsPropertySet(kChoice) ? choiceText_.c_str() : nullptr; }
    int GetChoiceTextString(std::string* text) const;
    int SetMask(const std::string& mask) { mask_ = mask; flags_ |= kMask; return 0; }
    const char* GetMask() const { return IsPropertySet(kMask) ? mask_.c_str() : nullptr; }

    int SetCellType(int index) { cellType_ = index; flags_ |= kCellType; return 0; }
    // An unset type reads as 0, although the stored default is -1.
    int GetCellType() const { return IsPropertySet(kCellType) ? cellType_ : 0; }
    int SetCellTypeEx(std::uint32_t style) { cellTypeEx_ = style; flags_ |= kCellTypeEx; return 0; }
    std::uint32_t GetCellTypeEx() const { return IsPropertySet(kCellTypeEx) ? cellTypeEx_ : 0; }

    // Colours; a negative value clears the property.
    int SetTextColor(std::int64_t color) { return SetColor(&textColor_, kTextColor, color); }
    // The signed 64-bit argument leaves room for a negative "clear" value beside the colours.
    int SetBackColor(std::int64_t color) { return SetColor(&backColor_, kBackColor, color); }
    int SetLabelTextColor(std::int64_t color) { return SetColor(&labelTextColor_, kLabelTextColor, color); }
    int SetLabelBackColor(std::int64_t color) { return SetColor(&labelBackColor_, kLabelBackColor, color); }
    // The fallback is looked up at each call, so an unset colour follows later changes of the
    // system colours, while one that is set stays fixed.
    PCColor GetTextColor() const { return IsPropertySet(kTextColor) ? textColor_ : CSystemColors::Current().windowText; }
    PCColor GetBackColor() const { return IsPropertySet(kBackColor) ? backColor_ : CSystemColors::Current().window; }
    PCColor GetHTextColor() const { return IsPropertySet(kHTextColor) ? hTextColor_ : CSystemColors::Current().highlightText; }
    PCColor GetHBackColor() const { return IsPropertySet(kHBackColor) ? hBackColor_ : CSystemColors::Current().highlight; }
    PCColor GetLabelTextColor() const { return IsPropertySet(kLabelTextColor) ? labelTextColor_ : CSystemColors::Current().windowText; }
    PCColor GetLabelBackColor() const { return IsPropertySet(kLabelBackColor) ? labelBackColor_ : CSystemColors::Current().buttonFace; }
    PCColor GetLabelHTextColor() const { return IsPropertySet(kLabelHTextColor) ? labelHTextColor_ : CSystemColors::Current().highlightText; }
    PCColor GetLabelHBackColor() const { return IsPropertySet(kLabelHBackColor) ? labelHBackColor_ : CSystemColors::Current().highlight; }

    int SetBorder(int style) { border_ = style; flags_ |= kBorder; return 0; }
    // A fresh cell returns 15, because clearing marks the border as set; 0 comes back once the bit
    // is lowered.
    int GetBorder() const { return IsPropertySet(kBorder) ? border_ : 0; }
    // Border pen, font and bitmaps are handles the GUI defines.
    const void* GetBorderPen() const { return IsPropertySet(kBorderPen) ? borderPen_ : nullptr; }
    int SetFont(const void* font) { font_ = font; flags_ |= kFont; return 0; }
    const void* GetFont() const { return IsPropertySet(kFont) ? font_ : nullptr; }
    const void* GetBitmap() const { return IsPropertySet(kBitmap) ? bitmap_ : nullptr; }
    int SetLabelBitmap(const void* bitmap);
    const void* GetLabelBitmap() const { return IsPropertySet(kLabelBitmap) ? labelBitmap_ : nullptr; }
    int SetAlignment(int alignment) { alignment_ = alignment; flags_ |= kAlignment; return 0; }
    int GetAlignment() const { return IsPropertySet(kAlignment) ? alignment_ : 0; }
    int SetLabelAlignment(int alignment) { labelAlignment_ = alignment; flags_ |= kLabelAlignment; return 0; }
    int GetLabelAlignment() const { return IsPropertySet(kLabelAlignment) ? labelAlignment_ : 0; }
    int GetReadOnly() const { return IsPropertySet(kReadOnly) ? readOnly_ : 0; }
    // Reads the stored value without checking the bit; it is -1 after clearing.
    int GetParam() const { return param_; }
    CPCCellFormat* GetFormat() const { return IsPropertySet(kFormat) ? format_ : nullptr; }
    // Hands back the pointer only; its properties are not merged into this cell's getters.
    CPCCell* GetStyleCell() const { return IsPropertySet(kStyle) ? style_ : nullptr; }
    // The pointer belongs to the cell and becomes invalid when the extra memory is replaced or the
    // cell is cleared. It can be null with the bit set, so check the size.
    const std::uint8_t* GetExtraMem() const { return IsPropertySet(kExtraMem) ? extra_.get() : nullptr; }
    std::uint32_t GetExtraMemSize() const { return IsPropertySet(kExtraMem) ? extraSize_ : 0; }

    // The properties without setters of their own reach a cell through the
    // grid's default cell or a style cell; these raw writers fill those.
    void SetReadOnlyRaw(int readOnly) { readOnly_ = readOnly; flags_ |= kReadOnly; }
    void SetParamRaw(int param) { param_ = param; flags_ |= kParam; }
    // Sets both colours and both bits together; a negative value does not clear here.
    void SetHighlightColorsRaw(PCColor text, PCColor back) { hTextColor_ = text; hBackColor_ = back; flags_ |= kHTextColor | kHBackColor; }
    void SetBorderPenRaw(const void* pen) { borderPen_ = pen; flags_ |= kBorderPen; }
    void SetBitmapRaw(const void* bitmap) { bitmap_ = bitmap; flags_ |= kBitmap; }
    void SetFormatRaw(CPCCellFormat* format) { format_ = format; flags_ |= kFormat; }
    // The style cell must outlive this one, as only its address is kept.
    void SetStyleRaw(CPCCell* style) { style_ = style; flags_ |= kStyle; }
    void SetExtraMemRaw(const void* data, std::uint32_t size);

    // Merging and copying of the set properties.
    void AddInfoFrom(const CPCCell& source) { Copy(source, this); }
    void AddInfoTo(CPCCell* target) const { Copy(*this, target); }
    // Takes over the source's flags exactly, so properties the source lacks become unset here.
    // Their old values remain stored behind the cleared bits, whereas assignment resets them
    // first.
    void CopyInfoFrom(const CPCCell& source) { flags_ = source.flags_; Copy(source, this); }
    void CopyInfoTo(CPCCell* target) const { target->flags_ = flags_; Copy(*this, target); }

private:
    int SetColor(PCColor* slot, std::uint32_t bit, std::int64_t color);
    static void Copy(const CPCCell& source, CPCCell* target);
    // GetText with null turned into an empty string, for the conversions in SetDataType.
    std::string DisplayText();

    std::uint32_t flags_ = 0;
    CPCCellFormat* format_ = nullptr;
    CPCCell* style_ = nullptr;
    // Holds the value of number, date and currency cells; for a date it is the day count.
    double number_ = 0.0;
    std::string labelText_;
    // The text as set, or the last formatted number; GetText returns a pointer into it.
    std::string text_;
    std::string choiceText_;
    std::string mask_;
    int dataType_ = 1;
    int readOnly_ = 0;
    int param_ = -1;
    int decimals_ = 0;
    int cellType_ = -1;
    std::uint32_t cellTypeEx_ = 0;
    PCColor textColor_ = 0, backColor_ = 0, hTextColor_ = 0, hBackColor_ = 0;
    PCColor labelTextColor_ = 0, labelBackColor_ = 0, labelHTextColor_ = 0, labelHBackColor_ = 0;
    int border_ = 15;
    const void* borderPen_ = nullptr;
    const void* font_ = nullptr;
    const void* bitmap_ = nullptr;
    const void* labelBitmap_ = nullptr;
    int alignment_ = 0x21;
    int labelAlignment_ = 0x21;
    // Owned by this cell alone, which is why copying needs code of its own.
    std::unique_ptr<std::uint8_t[]> extra_;
    // Size in bytes; 0 whenever extra_ is null.
    std::uint32_t extraSize_ = 0;
};

} // namespace grid
