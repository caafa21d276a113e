#include "uikit/ClipboardFormats.h"

#include "grid/CDropText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

namespace uikit {

namespace {

struct ClipFormatEntry {
    ClipFormat format;
    const char* name;
    const char* mime;
};

constexpr ClipFormatEntry kClipFormatTable[kClipFormatCount] = {
    {ClipFormat::EventCell, "QUORBIT_EVENT_CELL", "application/x-quorbit-event-cell"},
    {ClipFormat::EventRow, "QUORBIT_EVENT_ROW", "application/x-quorbit-event-row"},
    {ClipFormat::EventColumn, "QUORBIT_EVENT_COLUMN", "application/x-quorbit-event-column"},
    {ClipFormat::CmdListRow, "QUORBIT_CMDLIST_ROW", "application/x-quorbit-cmdlist-row"},
    {ClipFormat::Lex, "QUORBIT_LEX", "application/x-quorbit-lex"},
    {ClipFormat::TraceCell, "TVCT_QUORBIT_TRACE_CELL", "application/x-tvct-quorbit-trace-cell"},
    {ClipFormat::TraceColumn, "TVCT_QUORBIT_TRACE_COLUMN", "application/x-tvct-quorbit-trace-column"},
    {ClipFormat::TraceRow, "TVCT_QUORBIT_TRACE_ROW", "application/x-tvct-quorbit-trace-row"},
};

const ClipFormatEntry& ClipEntryOf(ClipFormat format)
{
    for (const ClipFormatEntry& e : kClipFormatTable)
        if (e.format == format)
            return e;
    return kClipFormatTable[0];
}

} // namespace

const char* ClipFormatName(ClipFormat format) { return ClipEntryOf(format).name; }

QString ClipFormatMime(ClipFormat format) { return QString::fromLatin1(ClipEntryOf(format).mime); }

std::optional<ClipFormat> ClipFormatFromName(std::string_view name)
{
    for (const ClipFormatEntry& e : kClipFormatTable)
        if (name == e.name)
            return e.format;
    return std::nullopt;
}

std::optional<ClipFormat> ClipFormatFromMime(const QString& mime)
{
    for (const ClipFormatEntry& e : kClipFormatTable)
        if (mime == QLatin1String(e.mime))
            return e.format;
    return std::nullopt;
}

QByteArray MakeTextBlock(std::string_view text)
{
    QByteArray block(static_cast<qsizetype>(text.size()) + 1, '\0');
    if (!text.empty())
        std::memcpy(block.data(), text.data(), text.size());
    return block;
}

std::string TextOfBlock(const char* data, std::size_t size) { return grid::CDropText::BlockText(data, size); }

std::string TextOfBlock(const QByteArray& block)
{
    return TextOfBlock(block.constData(), static_cast<std::size_t>(block.size()));
}

void SetPrivateText(QMimeData& data, ClipFormat format, std::string_view text)
{
    data.setData(ClipFormatMime(format), MakeTextBlock(text));
}

void SetPrivateBlock(QMimeData& data, ClipFormat format, const QByteArray& block)
{
    data.setData(ClipFormatMime(format), block);
}

void SetPlainText(QMimeData& data, std::string_view text)
{
    data.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QMimeData* NewClipData(ClipFormat format, std::string_view privateText, std::string_view plainText)
{
    auto* data = new QMimeData;
    SetPlainText(*data, plainText);
    SetPrivateText(*data, format, privateText);
    return data;
}

bool HasClipFormat(const QMimeData* data, ClipFormat format)
{
    return data && data->hasFormat(ClipFormatMime(format));
}

std::optional<QByteArray> PrivateBlock(const QMimeData* data, ClipFormat format)
{
    if (!HasClipFormat(data, format))
        return std::nullopt;
    QByteArray block = data->data(ClipFormatMime(format));
    if (block.size() > kMaxBlockBytes)
        return std::nullopt;
    return block;
}

std::optional<std::string> PrivateText(const QMimeData* data, ClipFormat format)
{
    const std::optional<QByteArray> block = PrivateBlock(data, format);
    if (!block)
        return std::nullopt;
    return TextOfBlock(*block);
}

std::optional<std::string> PlainText(const QMimeData* data)
{
    if (!data || !data->hasText())
        return std::nullopt;
    const QByteArray bytes = data->text().toUtf8();
    return TextOfBlock(bytes);
}

void PutOnClipboard(QMimeData* data)
{
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) {
        delete data;
        return;
    }
    clipboard->setMimeData(data);
}

const QMimeData* ClipboardData()
{
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    return clipboard ? clipboard->mimeData() : nullptr;
}

void ClearClipboard()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->clear();
}

} // namespace uikit
