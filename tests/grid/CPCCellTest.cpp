#include "grid/CNumberLocale.h"
#include "grid/COleDate.h"
#include "grid/CPCCell.h"

#include <gtest/gtest.h>

#include <string>

using grid::CNumberLocale;
using grid::CPCCell;

namespace {

class CellText : public ::testing::Test {
protected:
    void SetUp() override { CNumberLocale::SetCurrent(CNumberLocale::EnglishUS()); }
    void TearDown() override { CNumberLocale::SetCurrent(CNumberLocale::EnglishUS()); }
};

struct NumberCase {
    double number;
    int decimals; // -1: none set
    bool raw;
    const char* text;
};

TEST_F(CellText, NumbersFormatThroughTheLocale)
{
    const NumberCase cases[] = {
        {0, -1, false, "0"},          {10, -1, false, "10"},        {2.5, 3, false, "2.500"},
        {0.25, -1, true, ".25"},      {1234.5, -1, true, "1234.5"}, {1234.5, -1, false, "1,234.5"},
        {0.25, -1, false, "0.25"},    {-1234567.126, 2, false, "-1,234,567.13"},
        {100, -1, true, "100"},       {-0.001, 2, false, "0.00"},   {1e6, 0, false, "1,000,000"},
    };
    for (const NumberCase& c : cases) {
        CPCCell cell;
        cell.SetNumber(c.number);
        if (c.decimals >= 0)
            cell.SetDecimals(c.decimals);
        if (c.raw)
            cell.SetPropertyFlags(cell.GetPropertyFlags() | CPCCell::kRawNumber);
        ASSERT_NE(cell.GetText(), nullptr);
        EXPECT_EQ(std::string(cell.GetText()), c.text) << c.number << " decimals " << c.decimals;
        EXPECT_EQ(cell.GetDataType(), CPCCell::kTypeNumber);
        EXPECT_DOUBLE_EQ(cell.GetNumberValue(), c.number);
    }
}

TEST_F(CellText, OtherLocalesSeparatorsAndNegativeOrder)
{
    CNumberLocale german;
    german.decimalSeparator = ",";
    german.thousandsSeparator = ".";
    german.negativeOrder = 3;
    german.leadingZero = 0;
    CNumberLocale::SetCurrent(german);
    CPCCell cell;
    cell.SetNumber(-1234.5);
    EXPECT_EQ(std::string(cell.GetText()), "1.234,5-");
    cell.SetNumber(0.5);
    EXPECT_EQ(std::string(cell.GetText()), ",5");
    CPCCell parsed;
    parsed.SetText("12.345,67");
    parsed.SetDataType(CPCCell::kTypeNumber);
    EXPECT_DOUBLE_EQ(parsed.GetNumberValue(), 12345.67);
}

TEST_F(CellText, TextSettersAndFlags)
{
    CPCCell cell;
    cell.SetPropertyFlags(0);
    EXPECT_EQ(cell.GetText(), nullptr);
    std::string text;
    EXPECT_EQ(cell.GetTextString(&text), 1);
    cell.SetText("abc");
    EXPECT_TRUE(cell.IsPropertySet(CPCCell::kText | CPCCell::kDataType));
    EXPECT_EQ(cell.GetTextString(&text), 0);
    EXPECT_EQ(text, "abc");
    cell.SetNumber(5);
    cell.SetText("");
    EXPECT_FALSE(cell.IsPropertySet(CPCCell::kText));
    EXPECT_TRUE(cell.IsPropertySet(CPCCell::kDataType));
    EXPECT_EQ(cell.GetDataType(), CPCCell::kTypeText);
    cell.SetLabelText("L");
    EXPECT_TRUE(cell.IsPropertySet(CPCCell::kLabelText));
    cell.SetLabelText("");
    EXPECT_FALSE(cell.IsPropertySet(CPCCell::kLabelText));
    cell.SetTextColor(0x123456);
    EXPECT_EQ(cell.GetTextColor(), 0x123456u);
    cell.SetTextColor(-1);
    EXPECT_EQ(cell.GetTextColor(), grid::CSystemColors::Current().windowText);
}

TEST_F(CellText, DataTypeConversions)
{
    CPCCell currency;
    currency.SetNumber(3.14159);
    currency.SetDataType(CPCCell::kTypeCurrency);
    EXPECT_EQ(std::string(currency.GetText()), "3.14");
    EXPECT_DOUBLE_EQ(currency.GetNumberValue(), 3.14159);

    CPCCell number;
    number.SetText("12,345.67");
    number.SetDataType(CPCCell::kTypeNumber);
    EXPECT_DOUBLE_EQ(number.GetNumberValue(), 12345.67);

    CPCCell amount;
    amount.SetText("$1,234.99");
    amount.SetDataType(CPCCell::kTypeCurrency);
    EXPECT_DOUBLE_EQ(amount.GetNumberValue(), 1234.0);

    struct DateCase {
        const char* text;
        double value;
    };
    const DateCase dates[] = {
        {"12/30/1899", 0.0}, {"1/1/2000", 36526.0}, {"1/1/2000 6:00 PM", 36526.75},
        {"not a date", 0.0}, {"13/45/2000", -1.0},
    };
    for (const DateCase& d : dates) {
        CPCCell date;
        date.SetText(d.text);
        date.SetDataType(CPCCell::kTypeDate);
        EXPECT_DOUBLE_EQ(date.GetNumberValue(), d.value) << d.text;
    }
}

TEST_F(CellText, AddAndCopyMerge)
{
    CPCCell source;
    source.SetPropertyFlags(0);
    source.SetLabelText("label");
    CPCCell target;
    target.SetText("kept");
    source.AddInfoTo(&target);
    EXPECT_EQ(std::string(target.GetText()), "kept");
    EXPECT_EQ(std::string(target.GetLabelText()), "label");

    CPCCell withText;
    withText.SetPropertyFlags(0);
    withText.SetText("new");
    withText.AddInfoTo(&target);
    EXPECT_EQ(std::string(target.GetText()), "new");

    CPCCell empty;
    empty.SetPropertyFlags(0);
    target.CopyInfoFrom(empty);
    EXPECT_EQ(target.GetPropertyFlags(), 0u);
    EXPECT_EQ(target.GetText(), nullptr);

    const unsigned char bytes[3] = {1, 2, 3};
    CPCCell extra;
    extra.SetExtraMemRaw(bytes, 3);
    CPCCell copy;
    copy.CopyInfoFrom(extra);
    ASSERT_EQ(copy.GetExtraMemSize(), 3u);
    EXPECT_NE(copy.GetExtraMem(), extra.GetExtraMem());
    EXPECT_EQ(copy.GetExtraMem()[2], 3);
}

TEST_F(CellText, ResetDefaults)
{
    CPCCell cell;
    EXPECT_EQ(cell.GetPropertyFlags(), 0xF88F88u);
    EXPECT_EQ(cell.GetBorder(), 15);
    EXPECT_EQ(cell.GetAlignment(), 0x21);
    EXPECT_EQ(cell.GetParam(), -1);
    EXPECT_EQ(cell.GetCellType(), 0);
}

TEST(OleDate, RoundTripsAndRejectsBadParts)
{
    double value = 0;
    ASSERT_TRUE(grid::OleDateFromParts(2024, 2, 29, 12, 0, 0, &value));
    int y, m, d, h, mi, s;
    ASSERT_TRUE(grid::OleDateToParts(value, &y, &m, &d, &h, &mi, &s));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
    EXPECT_EQ(h, 12);
    EXPECT_FALSE(grid::OleDateFromParts(2023, 2, 29, 0, 0, 0, &value));
    EXPECT_FALSE(grid::OleDateFromParts(99, 1, 1, 0, 0, 0, &value));
    EXPECT_FALSE(grid::OleDateFromParts(2000, 1, 1, 24, 0, 0, &value));
}

} // namespace
