// The private clipboard formats: names, MIME types, block layout and
// bounded reads of foreign blocks.
#include "uikit/ClipboardFormats.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using uikit::ClipFormat;

TEST(ClipboardFormats, EveryFormatHasItsNameAndMimeType)
{
    struct Case {
        ClipFormat format;
        const char* name;
        const char* mime;
    };
    const Case cases[] = {
        {ClipFormat::EventCell, "QUORBIT_EVENT_CELL", "application/x-quorbit-event-cell"},
        {ClipFormat::EventRow, "QUORBIT_EVENT_ROW", "application/x-quorbit-event-row"},
        {ClipFormat::EventColumn, "QUORBIT_EVENT_COLUMN", "application/x-quorbit-event-column"},
        {ClipFormat::CmdListRow, "QUORBIT_CMDLIST_ROW", "application/x-quorbit-cmdlist-row"},
        {ClipFormat::Lex, "QUORBIT_LEX", "application/x-quorbit-lex"},
        {ClipFormat::TraceCell, "TVCT_QUORBIT_TRACE_CELL", "application/x-tvct-quorbit-trace-cell"},
        {ClipFormat::TraceColumn, "TVCT_QUORBIT_TRACE_COLUMN", "application/x-tvct-quorbit-trace-column"},
        {ClipFormat::TraceRow, "TVCT_QUORBIT_TRACE_ROW", "application/x-tvct-quorbit-trace-row"},
    };
    static_assert(std::size(cases) == uikit::kClipFormatCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(uikit::ClipFormatName(c.format), c.name);
        EXPECT_EQ(uikit::ClipFormatMime(c.format), QString::fromLatin1(c.mime));
        EXPECT_EQ(uikit::ClipFormatFromName(c.name), c.format);
        EXPECT_EQ(uikit::ClipFormatFromMime(QString::fromLatin1(c.mime)), c.format);
    }
    EXPECT_FALSE(uikit::ClipFormatFromName("quorbit_event_cell"));
    EXPECT_FALSE(uikit::ClipFormatFromMime("text/plain"));
}

TEST(ClipboardFormats, TextBlockIsTheTextAndOneZeroByte)
{
    const QByteArray block = uikit::MakeTextBlock("Col\t\nab");
    EXPECT_EQ(block, QByteArray("Col\t\nab\0", 8));
    EXPECT_EQ(uikit::MakeTextBlock(""), QByteArray(1, '\0'));

    QMimeData data;
    uikit::SetPrivateText(data, ClipFormat::EventCell, "H1\t\nx");
    uikit::SetPlainText(data, "x");
    EXPECT_EQ(data.data("application/x-quorbit-event-cell"), QByteArray("H1\t\nx\0", 6));
    EXPECT_EQ(data.text(), "x");
    EXPECT_EQ(uikit::PrivateText(&data, ClipFormat::EventCell), "H1\t\nx");
    EXPECT_EQ(uikit::PlainText(&data), "x");
    EXPECT_FALSE(uikit::PrivateText(&data, ClipFormat::EventRow));
    EXPECT_FALSE(uikit::HasClipFormat(nullptr, ClipFormat::EventCell));
    EXPECT_FALSE(uikit::PrivateText(nullptr, ClipFormat::EventCell));
}

TEST(ClipboardFormats, ForeignBlocksAreReadOnlyWithinThemselves)
{
    // Without a zero byte the text ends at the block's end.
    QMimeData data;
    data.setData("application/x-quorbit-event-cell", QByteArray("abc"));
    EXPECT_EQ(uikit::PrivateText(&data, ClipFormat::EventCell), "abc");
    // With bytes after the zero, they are not part of the text.
    data.setData("application/x-quorbit-event-cell", QByteArray("ab\0cd", 5));
    EXPECT_EQ(uikit::PrivateText(&data, ClipFormat::EventCell), "ab");
    // An empty block is an empty text.
    data.setData("application/x-quorbit-event-cell", QByteArray());
    EXPECT_EQ(uikit::PrivateText(&data, ClipFormat::EventCell), "");
    // One megabyte without a zero byte: exactly that much text.
    const QByteArray big(1024 * 1024, 'q');
    data.setData("application/x-quorbit-event-cell", big);
    const std::optional<std::string> text = uikit::PrivateText(&data, ClipFormat::EventCell);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 1024u * 1024u);
    // The raw readers stop at the size they are given.
    const char bytes[] = {'x', 'y', 'z', 'w'};
    EXPECT_EQ(uikit::TextOfBlock(bytes, 2), "xy");
    EXPECT_EQ(uikit::TextOfBlock(nullptr, 5), "");
}

TEST(ClipboardFormats, BinaryBlocksKeepEveryByte)
{
    QMimeData data;
    const QByteArray lex("\x01\0\0\0\0\0\0\0", 8);
    uikit::SetPrivateBlock(data, ClipFormat::Lex, lex);
    EXPECT_EQ(data.data("application/x-quorbit-lex"), lex);
    EXPECT_EQ(uikit::PrivateBlock(&data, ClipFormat::Lex), lex);
}

TEST(ClipboardFormats, TheClipboardHoldsBothEntries)
{
    uikit::PutOnClipboard(uikit::NewClipData(ClipFormat::CmdListRow, "a\tb\n", "a\tb"));
    const QMimeData* data = uikit::ClipboardData();
    ASSERT_TRUE(data);
    EXPECT_EQ(uikit::PrivateText(data, ClipFormat::CmdListRow), "a\tb\n");
    EXPECT_EQ(uikit::PlainText(data), "a\tb");
    uikit::ClearClipboard();
    EXPECT_FALSE(uikit::HasClipFormat(uikit::ClipboardData(), ClipFormat::CmdListRow));
}

} // namespace
