#pragma once
// The program's private clipboard and drag formats. Each has a name (the
// text the program has always used for it) and a MIME type, built from the
// name: "QUORBIT_EVENT_CELL" travels as "application/x-quorbit-event-cell".
//
// Text formats carry one block: the 8-bit text followed by one zero byte
// (length + 1 bytes). "QUORBIT_LEX" carries a binary block of token records
// whose layout its reader owns; this helper only moves the bytes.
//
// Data from the clipboard or a drag comes from another program and is read
// only within its block: a text ends at its first zero byte or at the block's
// end, whichever comes first, and a block longer than kMaxBlockBytes is not
// read at all.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class QMimeData;

namespace uikit {

enum class ClipFormat {
    EventCell,    // "QUORBIT_EVENT_CELL": column headings line, then the cells text
    EventRow,     // "QUORBIT_EVENT_ROW": headings line, [row names line,] cells text
    EventColumn,  // "QUORBIT_EVENT_COLUMN": as EventCell
    CmdListRow,   // "QUORBIT_CMDLIST_ROW": the cells text and a newline
    Lex,          // "QUORBIT_LEX": binary token records
    TraceCell,    // "TVCT_QUORBIT_TRACE_CELL"
    TraceColumn,  // "TVCT_QUORBIT_TRACE_COLUMN"
    TraceRow,     // "TVCT_QUORBIT_TRACE_ROW"
};
inline constexpr int kClipFormatCount = 8;

// Blocks above this size (64 MiB) are refused unread.
inline constexpr qsizetype kMaxBlockBytes = qsizetype(64) * 1024 * 1024;

// "QUORBIT_EVENT_CELL" and so on.
const char* ClipFormatName(ClipFormat format);
// "application/x-quorbit-event-cell" and so on.
QString ClipFormatMime(ClipFormat format);
// The format of a name or of a MIME type; none for anything else.
std::optional<ClipFormat> ClipFormatFromName(std::string_view name);
std::optional<ClipFormat> ClipFormatFromMime(const QString& mime);

// A text block: the bytes of text and one zero byte.
QByteArray MakeTextBlock(std::string_view text);
// The text of a block: up to its first zero byte, or all of it without one.
std::string TextOfBlock(const char* data, std::size_t size);
std::string TextOfBlock(const QByteArray& block);

// Writing. The private block goes under the format's MIME type; plain text
// (text/plain) is a separate entry set by SetPlainText.
void SetPrivateText(QMimeData& data, ClipFormat format, std::string_view text);
void SetPrivateBlock(QMimeData& data, ClipFormat format, const QByteArray& block);
void SetPlainText(QMimeData& data, std::string_view text);
// A new data object with the private text and the plain text beside it.
QMimeData* NewClipData(ClipFormat format, std::string_view privateText, std::string_view plainText);

// Reading (null data reads as absent).
bool HasClipFormat(const QMimeData* data, ClipFormat format);
// The block as it came, unless absent or longer than kMaxBlockBytes.
std::optional<QByteArray> PrivateBlock(const QMimeData* data, ClipFormat format);
// The block's text, read only within the block (TextOfBlock).
std::optional<std::string> PrivateText(const QMimeData* data, ClipFormat format);
std::optional<std::string> PlainText(const QMimeData* data);

// The application clipboard. PutOnClipboard takes ownership of data (a new
// QMimeData); ClipboardData is null without an application or clipboard.
void PutOnClipboard(QMimeData* data);
const QMimeData* ClipboardData();
void ClearClipboard();

} // namespace uikit
