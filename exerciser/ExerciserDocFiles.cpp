// The exerciser document: command lists and memory files. A memory file
// moves in chunks of at most 10240 bytes, one chunk in flight; a save is
// written to a temporary file beside the target and renamed over it only
// when the last chunk is stored, so a failed or aborted save leaves an
// existing file as it was.

#include "exerciser/ExerciserDoc.h"

#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "exerciser/ExerciserFileFormats.h"
#include "exerciser/ExerciserPayloadWriter.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include <unistd.h>

using exer::Le32At;
using exer::Le64At;
using plat::Format;

namespace {

// Caps the list text read from disk at 256 MiB (268435456 bytes). The parsed buffer has its own,
// smaller bound, kMessageLimit.
constexpr std::uint64_t kMaxCommandListFile = 256u << 20;


// Reads a text field of fixed width: it ends at the first zero byte, at the width or at the end of
// the payload, so a field without a terminator is still bounded. With at 16 and width 260 it looks
// at bytes 16 to 275.
std::string PayloadText(std::span<const std::uint8_t> p, std::size_t at, std::size_t width) {
    std::string text;
    for (std::size_t i = at; i < p.size() && i < at + width && p[i]; ++i) text.push_back(static_cast<char>(p[i]));
    return text;
}

} // namespace

// ---- Command lists

bool CExerciserDoc::ExecuteCommandListCommand(std::unique_ptr<CMessage> message, const std::string& text) {
    if (!message) return false;
    // 551 goes out as it stands. 552 only names a file, so the file is read here and the message
    // built from it is sent instead.
    if (message->GetCommand() == 551) return SendCommand(std::move(message), text);
    if (message->GetCommand() != 552) return false;
    Cmd(text);
    // The line is recorded before the file is looked for, so a run that is canceled or fails is in
    // the recording too.
    RecordCommand(text);
    const std::span<const std::uint8_t> p(message->GetPayload(), message->GetPayloadLength());
    const std::uint32_t repeat = Le32At(p, 0);
    const std::string name = PayloadText(p, 4, 260);
    // repeat and name are copies by now; p points into the message and must not be used after
    // this.
    message.reset();
    auto list = RunCommandList(ResolvePath(name), repeat);
    if (!list) return false;
    return SendCommand(std::move(list), text);
}

// Turns a list file into a message that is ready to send. Null means that nothing may be sent and
// that the reason has already been shown, so callers add no error of their own.
std::unique_ptr<CMessage> CExerciserDoc::RunCommandList(const std::string& pathIn, std::uint32_t repeatCount) {
    std::string path = pathIn;
    if (path.empty()) {
        const ExerciserFileDialog dialog =
            FileDialog("Run Command List", {{"Command List Files (*.rcl)", "*.rcl"}, {"All Files (*.*)", "*.*"}});
        // Without a prompt seam there is nobody to ask, which counts as a cancel.
        const auto chosen = m_seams.prompts ? m_seams.prompts->OpenFile(dialog) : std::nullopt;
        if (!chosen) {
            Error("Run command list operation canceled!");
            return nullptr;
        }
        path = *chosen;
    }
    if (!m_files->FileExists(path)) {
        Error(Format("File %s does not exist", path.c_str()));
        return nullptr;
    }
    std::vector<std::uint8_t> buffer;
    std::string error;
    if (!ReadCommandList(path, buffer, error)) {
        Error(error);
        return nullptr;
    }
    // The repeat count of this run replaces whatever the parsed list holds in bytes 4 to 7.
    exer::PutLe32(buffer, 4, repeatCount);
    return std::make_unique<CMessage>(HOST_CMD_EXER_RUN_COMMAND_LIST, static_cast<std::uint8_t>(m_busType),
                                      static_cast<std::uint32_t>(buffer.size()), buffer.data());
}

bool CExerciserDoc::ReadCommandList(const std::string& path, std::vector<std::uint8_t>& buffer,
                                    std::string& error) const {
    buffer.clear();
    errno = 0;
    // errno was cleared just before, so that the error text cannot pick up a value left by an
    // earlier call.
    const auto text = plat::ReadFileText(path, kMaxCommandListFile);
    if (!text) {
        error = exer::FileErrorText(path);
        return false;
    }
    // The limit handed to the parser is the largest payload a message may carry, because the
    // buffer becomes the payload of one single message.
    return exer::ParseCommandList(*text, m_busType, path, kMessageLimit, buffer, error);
}

bool CExerciserDoc::WriteCommandList(const std::string& path, std::span<const std::uint8_t> buffer,
                                     std::string& error) const {
    std::string text;
    // The whole text is formatted before the disk is touched, so a buffer that cannot be formatted
    // leaves an existing file unchanged.
    if (!exer::FormatCommandList(buffer, m_busType, text, error)) return false;
    errno = 0;
    if (!plat::WriteFileAtomic(path, text)) {
        error = exer::FileErrorText(path);
        return false;
    }
    return true;
}

// ---- Memory files

std::string CExerciserDoc::OperationName() const {
    return std::string(m_xfer.local ? "Local" : m_busType == 2 ? "VME" : "PCI") + (m_xfer.saving ? " Save" : " Load");
}

// Starts a transfer and returns once the first chunk is sent; the replies drive the rest through
// OnMemoryFileReply. The message stays alive during the call because p views its payload.
bool CExerciserDoc::ExecuteMemoryFileCommand(std::unique_ptr<CMessage> message, const std::string& text) {
    if (!message) return false;
    Cmd(text);
    RecordCommand(text);
    const std::span<const std::uint8_t> p(message->GetPayload(), message->GetPayloadLength());
    return StartMemoryFile(message->GetCommand(), p);
}

// Common exit for a transfer that could not start: the file and the temporary file go first, then
// the command ends. The callers have shown their error before this, while m_xfer still holds the
// names.
void CExerciserDoc::FailStart() {
    CloseMemoryFile(true);
    EndCommand();
    SendAbort(false);
}

bool CExerciserDoc::StartMemoryFile(std::uint16_t code, std::span<const std::uint8_t> payload) {
    // Drops whatever an earlier transfer left open, since the fields below are filled into a fresh
    // Transfer.
    CloseMemoryFile(true);
    m_xfer.code = code;
    m_xfer.local = code == 536 || code == 537;
    m_xfer.saving = code == 534 || code == 536;
    // The layout is two 64-bit addresses at 0 and 8, a name of 260 bytes at 16, and two 32-bit VME
    // values at 276 and 280, which makes 284 bytes.
    if (payload.size() < 284) {
        FailStart();
        return false;
    }
    m_xfer.active = true;
    m_xfer.start = Le64At(payload, 0);
    m_xfer.end = Le64At(payload, 8);
    m_xfer.path = ResolvePath(PayloadText(payload, 16, 260));
    m_xfer.vmeModifier = Le32At(payload, 276);
    m_xfer.vmeSlaveSelect = Le32At(payload, 280);
    m_xfer.done = 0;
    // end - start + 4 in 64 bits; a range that wraps is no range.
    if (m_xfer.end < m_xfer.start || m_xfer.end - m_xfer.start > UINT64_MAX - 4) {
        Error("End address must be higher or equal to the Start address!");
        FailStart();
        return false;
    }
    // The end address names the last 32-bit word, not the byte after it, hence the 4. Start 0x1000
    // and end 0x1FFC give 0xFFC + 4 = 4096 bytes.
    m_xfer.total = m_xfer.end - m_xfer.start + 4;
    const bool ok = m_xfer.saving ? SaveMemoryFile(payload, m_xfer.local) : LoadMemoryFile(payload, m_xfer.local);
    if (!ok) FailStart();
    return ok;
}

// Opens the source, finds out how many bytes it holds, shortens the range if need be and sends the
// first chunk. On false the caller cleans up through FailStart, so the early returns leave the
// file open.
bool CExerciserDoc::LoadMemoryFile(std::span<const std::uint8_t>, bool local) {
    const char* bus = local ? "Local" : m_busType == 2 ? "VME" : "PCI";
    if (m_xfer.path.empty()) {
        ExerciserFileDialog dialog = FileDialog("Load Memory File", MemoryFileFilters());
        const auto chosen = m_seams.prompts ? m_seams.prompts->OpenFile(dialog) : std::nullopt;
        if (!chosen) {
            Error(Format("%s Load operation canceled!", bus));
            return false;
        }
        m_xfer.path = *chosen;
    }
    const std::string& path = m_xfer.path;
    if (!m_files->FileExists(path)) {
        Error(Format("File %s does not exist", path.c_str()));
        return false;
    }
    // The extension alone picks the format, in any letter case: .drd is the ASCII image,
    // everything else is raw binary.
    m_xfer.binary = !plat::EqualsNoCase(plat::ExtensionOf(path), ".drd");
    m_xfer.file = plat::OpenRegularFileStream(path);
    if (!m_xfer.file) {
        Error(exer::FileErrorText(path));
        return false;
    }
    std::uint64_t held = 0;
    if (!m_xfer.binary) {
        // An ASCII file states its size in the header. If the data behind it turns out shorter,
        // SendNextLoadChunk notices and fails.
        if (!exer::ReadMemoryImageHeader(m_xfer.file, m_busType, held)) {
            Error(Format("File %s is not a valid %s memory ASCII file", path.c_str(),
                         local ? "local" : m_busType == 2 ? "VME" : "PCI"));
            return false;
        }
    } else {
        const auto size = plat::FileSize(path);
        // An unknown size counts as empty, which ends the load below.
        held = size ? *size : 0;
    }
    if (held < m_xfer.total) {
        Text(Format("Too few bytes in file %s to cover the specified address range!", path.c_str()));
        if (held == 0) {
            Error(OperationName() + " operation failed");
            return false;
        }
        // A short file shortens the range instead of failing. With start 0x1000 and 256 bytes
        // held, the end becomes 0x10FC and total 256.
        m_xfer.end = m_xfer.start + held - 4;
        m_xfer.total = held;
        Text(Format("Data will be loaded from start address: %08" PRIX64 " to end address: %08" PRIX64, m_xfer.start,
                    m_xfer.end));
    }
    ShowProgress();
    if (!SendNextLoadChunk()) {
        Error(OperationName() + " operation failed");
        return false;
    }
    return true;
}

// Checks the target, opens a temporary file beside it and asks for the first chunk. The named file
// is not touched here; CommitSave replaces it at the end.
bool CExerciserDoc::SaveMemoryFile(std::span<const std::uint8_t>, bool local) {
    const char* bus = local ? "Local" : m_busType == 2 ? "VME" : "PCI";
    if (m_xfer.path.empty()) {
        ExerciserFileDialog dialog = FileDialog("Save Memory File", MemoryFileFilters());
        dialog.defaultName = local ? "LocalSave.drd" : "PciSave.drd";
        dialog.defaultExtension = "drd";
        dialog.typeChanged = [](int type) { return std::string(type == 1 ? "drd" : type == 2 ? "bin" : ""); };
        const auto chosen = m_seams.prompts ? m_seams.prompts->SaveFile(dialog) : std::nullopt;
        if (!chosen) {
            Error(Format("%s Save operation canceled!", bus));
            return false;
        }
        m_xfer.path = *chosen;
    }
    const std::string& path = m_xfer.path;
    // The final rename would replace a read-only file without complaint, because it needs rights
    // on the folder and not on the file. So it is refused here.
    if (m_files->FileExists(path) && m_files->IsReadOnly(path)) {
        Error(Format("Unable to save read only file %s", path.c_str()));
        return false;
    }
    m_xfer.binary = !plat::EqualsNoCase(plat::ExtensionOf(path), ".drd");
    std::uint64_t needed = m_xfer.total;
    if (!m_xfer.binary) {
        const std::uint64_t lines = m_xfer.total / 32 + (m_xfer.total % 32 != 0);
        needed = lines > UINT64_MAX / 35 - 3 ? UINT64_MAX : (lines + 3) * 35;
    }
    // At least 1 KB is asked for, so the message below never says that 0 KB are needed.
    needed = std::max<std::uint64_t>(needed, 1024);
    const std::string folder = plat::FolderOf(path).empty() ? std::string("./") : plat::FolderOf(path);
    const auto free = m_files->FreeSpace(folder);
    // When the free space cannot be found out, the save goes ahead and a full disk shows up as a
    // write error.
    if (free && needed >= *free) {
        Error(Format("Not enough disk space on %s to save memory in file %s", folder.c_str(), path.c_str()));
        Error(Format("%" PRId64 " KB needed but only %" PRId64 " KB available.", static_cast<std::int64_t>(needed / 1024),
                     static_cast<std::int64_t>(*free / 1024)));
        return false;
    }
    errno = 0;
    const int fd = plat::CreateTempBeside(path, &m_xfer.tempPath);
    if (fd < 0) {
        Error(exer::FileErrorText(path));
        return false;
    }
    // If no stream can be made, nothing owns the descriptor and it is closed by hand. The
    // temporary file is removed later through tempPath.
    m_xfer.file = ::fdopen(fd, "wb");
    if (!m_xfer.file) {
        ::close(fd);
        Error(exer::FileErrorText(path));
        return false;
    }
    if (!m_xfer.binary) {
        const std::string header = exer::MemoryImageHeader(exer::MemoryImageKind(local, m_busType), m_xfer.start,
                                                           m_xfer.end);
        if (std::fwrite(header.data(), 1, header.size(), m_xfer.file) != header.size()) {
            Error(exer::FileErrorText(path));
            return false;
        }
    }
    ShowProgress();
    if (!RequestNextSaveChunk()) {
        Error(OperationName() + " operation failed");
        return false;
    }
    return true;
}

// Reads and sends the next piece. A total of 25000 bytes goes out as 10240, 10240 and 4520.
bool CExerciserDoc::SendNextLoadChunk() {
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_xfer.total - m_xfer.done, kChunkSize));
    std::vector<std::uint8_t> data(count);
    std::size_t got = 0;
    if (m_xfer.binary) {
        got = std::fread(data.data(), 1, count, m_xfer.file);
        if (std::ferror(m_xfer.file)) Error(exer::FileErrorText(m_xfer.path));
    } else {
        bool bad = false;
        got = exer::ReadHexBytes(m_xfer.file, data, bad);
        if (bad) return false;
    }
    // A short read is a failure: the device is never sent a chunk padded with the zeros of the
    // buffer.
    if (got < count) return false;
    const std::uint64_t address = m_xfer.start + m_xfer.done;
    exer::CPayloadWriter w(count + 24);
    // Local addresses are 32 bits wide, the others 64. Only VME adds the modifier before the count
    // and the slave select after it.
    if (m_xfer.local) w.U32(static_cast<std::uint32_t>(address)).U32(count);
    else if (m_busType == 2) w.U64(address).U32(m_xfer.vmeModifier).U32(count).U32(m_xfer.vmeSlaveSelect);
    else w.U64(address).U32(count);
    std::vector<std::uint8_t> payload = w.Take();
    payload.insert(payload.end(), data.begin(), data.end());
    auto message = std::make_unique<CMessage>(m_xfer.code, static_cast<std::uint8_t>(m_busType),
                                              static_cast<std::uint32_t>(payload.size()), payload.data());
    m_xfer.pending = count;
    if (!SendCommand(std::move(message), " ")) return false;
    // A load counts the chunk when it is sent, a save when it is stored. Either way done reaches
    // total in OnMemoryFileReply only after the last chunk was answered.
    m_xfer.done += count;
    return true;
}

bool CExerciserDoc::RequestNextSaveChunk() {
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_xfer.total - m_xfer.done, kChunkSize));
    const std::uint64_t address = m_xfer.start + m_xfer.done;
    exer::CPayloadWriter w(16);
    if (m_xfer.local) w.U32(static_cast<std::uint32_t>(address)).U32(count);
    else if (m_busType == 2) w.U64(address).U32(m_xfer.vmeModifier).U32(count);
    else w.U64(address).U32(count);
    std::vector<std::uint8_t> payload = w.Take();
    // Remembered so that StoreSaveChunk can refuse an answer longer than the request.
    m_xfer.pending = count;
    return SendCommand(std::make_unique<CMessage>(m_xfer.code, static_cast<std::uint8_t>(m_busType),
                                                  static_cast<std::uint32_t>(payload.size()), payload.data()),
                       " ");
}

// Accepts a chunk only if it continues exactly where the file ends, because data is appended
// without seeking; a repeated or misplaced answer would shift everything after it.
bool CExerciserDoc::StoreSaveChunk(std::span<const std::uint8_t> p) {
    const std::uint64_t expected = m_xfer.start + m_xfer.done;
    std::size_t dataAt;
    std::uint64_t address;
    std::uint32_t count;
    if (m_xfer.local) {
        dataAt = 12;
        address = Le32At(p, 4);
        count = Le32At(p, 8);
        if (address != (expected & 0xFFFFFFFFu)) return false;
    } else {
        // VME answers carry four more bytes between address and count, so the count sits at 16
        // instead of 12 and the data at 20 instead of 16.
        dataAt = m_busType == 2 ? 20 : 16;
        address = Le64At(p, 4);
        count = Le32At(p, m_busType == 2 ? 16 : 12);
        if (address != expected) return false;
    }
    // Fewer bytes than asked for are fine, since the next request starts at the new done. Zero is
    // refused because the transfer would never advance.
    if (p.size() < dataAt || count == 0 || count > m_xfer.pending || p.size() - dataAt < count) return false;
    const auto data = p.subspan(dataAt, count);
    bool ok;
    if (m_xfer.binary) {
        ok = std::fwrite(data.data(), 1, data.size(), m_xfer.file) == data.size();
    } else {
        std::string text;
        exer::AppendHexLines(data, text);
        ok = std::fwrite(text.data(), 1, text.size(), m_xfer.file) == text.size();
    }
    if (!ok) {
        Error(exer::FileErrorText(m_xfer.path));
        return false;
    }
    m_xfer.done += count;
    return true;
}

void CExerciserDoc::ShowProgress() {
    // The product is formed in 128 bits because done * 100 can exceed 64 bits. 10240 of 40960
    // bytes gives 25.
    const std::uint64_t percent =
        m_xfer.total ? static_cast<std::uint64_t>(static_cast<unsigned __int128>(m_xfer.done) * 100 / m_xfer.total) : 0;
    if (percent > 100) {
        Frame().HideSecondaryProgress();
        return;
    }
    Frame().ShowSecondaryProgress(static_cast<int>(percent), std::string("Exerciser ") +
                                                                 (m_xfer.local ? "Local " : "PCI ") +
                                                                 (m_xfer.saving ? "Save: " : "Load: "));
}

bool CExerciserDoc::CommitSave() {
    std::FILE* file = m_xfer.file;
    // Cleared before closing, so that CloseMemoryFile cannot close the same stream again if this
    // fails.
    m_xfer.file = nullptr;
    // Buffered data may reach the disk only now, so a failed close means an incomplete file and
    // must stop the rename.
    if (std::fclose(file) != 0) {
        Error(exer::FileErrorText(m_xfer.path));
        return false;
    }
    if (!plat::AtomicReplace(m_xfer.tempPath, m_xfer.path)) {
        Error(exer::FileErrorText(m_xfer.path));
        return false;
    }
    // The temporary name is gone after the rename. On the failures above it stays set, and
    // CloseMemoryFile removes the file.
    m_xfer.tempPath.clear();
    return true;
}

// Ends a running transfer, successful or not. It clears m_xfer, so messages that need its fields
// must be written first.
void CExerciserDoc::EndTransferCommand() {
    CloseMemoryFile(true);
    EndCommand();
    SendAbort(false);
}

void CExerciserDoc::OnMemoryFileReply(std::uint16_t code, std::span<const std::uint8_t> p) {
    if (!m_xfer.active || code != m_xfer.code) {
        // No transfer of this code: a late answer; a failure is still told.
        if (!p.empty() && p[0] != 0) ReportCommandError(p, false);
        return;
    }
    const std::string name = OperationName();
    // An abort takes effect here, between two chunks, and is looked at before the status, so even
    // a failed answer is reported as aborted.
    if (m_abortRequested) {
        Error(name + " operation aborted!");
        if (m_stopAfterCurrent) {
            StopAllScripting(false);
            ReportScriptStatus("Script stopped", 0);
        }
        EndTransferCommand();
        return;
    }
    if (!p.empty() && p[0] != 0) {
        ReportCommandError(p, true);
        Error(name + " operation failed");
        return;
    }
    // A save stores the data before progress and completion are judged, since storing is what
    // advances done.
    if (m_xfer.saving && !StoreSaveChunk(p)) {
        Error(name + " operation failed");
        EndTransferCommand();
        return;
    }
    ShowProgress();
    if (m_xfer.done >= m_xfer.total) {
        // Success is told only after the rename has worked; until then the named file still has
        // its old content.
        if (m_xfer.saving && !CommitSave()) {
            Error(name + " operation failed");
            EndTransferCommand();
            return;
        }
        Status(name + " operation completed successfully!");
        EndTransferCommand();
        return;
    }
    // The next chunk leaves only after the previous one was answered, which keeps a single chunk
    // in flight.
    if (!(m_xfer.saving ? RequestNextSaveChunk() : SendNextLoadChunk())) {
        Error(name + " operation failed");
        EndTransferCommand();
    }
}

// Releases everything a transfer holds and may be called at any stage, also when none was started.
void CExerciserDoc::CloseMemoryFile(bool) {
    // Noted before the reset, so that a call without a transfer leaves the progress display alone.
    const bool wasActive = m_xfer.active || m_xfer.file || !m_xfer.tempPath.empty();
    if (m_xfer.file && std::fclose(m_xfer.file) != 0) Error(exer::FileErrorText(m_xfer.path));
    m_xfer.file = nullptr;
    // An unfinished save never replaces the file the user named.
    if (!m_xfer.tempPath.empty()) plat::RemoveFile(m_xfer.tempPath);
    // Clearing active makes OnMemoryFileReply treat any further answer as a late one.
    m_xfer = Transfer{};
    if (wasActive) Frame().HideSecondaryProgress();
}
