/*
 * Collects the files of a problem report and produces the texts and names shown for them. Each
 * file enters the list through AddReportEntry, whose size text doubles as the test that the file
 * can be opened and is not empty. The registry export and the description are written into the log
 * folder first and listed afterwards. Paths are made by plain joining, so logFolder must already
 * end in a slash.
 */
#include "crashreport/ReportFiles.h"

#include "crashreport/MailSender.h"
#include "crashreport/RegistryExport.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <cctype>
#include <clocale>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crash {

namespace {

// Looked up once and kept for the life of the process, so the locale must be set before the first
// number is formatted.
std::string ThousandsSeparator()
{
    static const std::string separator = [] {
        const std::lconv* conv = std::localeconv();
        return (conv && conv->thousands_sep && *conv->thousands_sep) ? std::string(conv->thousands_sep)
                                                                     : std::string(",");
    }();
    return separator;
}

bool CopyNoOverwrite(const std::string& from, const std::string& to)
{
    const int in = plat::OpenRegularFile(from, O_RDONLY);
    if (in < 0) return false;
    // O_EXCL makes the open fail if the target has appeared since the caller looked, so an earlier
    // backup is not overwritten.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 || !plat::WriteAll(out, buffer, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    // Removes a partial copy, which would otherwise pass for a backup and use up its number.
    if (!ok) ::unlink(to.c_str());
    return ok;
}

// (bytes + 512) / 1024 without overflow, at least 1.
std::uint64_t KiloBytes(std::uint64_t bytes)
{
    // 1535 bytes leave a rest of 511 and give 1; 1536 leave 512 and give 2.
    const std::uint64_t kb = bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0);
    return kb < 1 ? 1 : kb;
}

} // namespace

bool FormatFileSizeKB(const std::string& path, std::string& out)
{
    out.clear();
    const int fd = plat::OpenRegularFile(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    ::close(fd);
    if (!ok) return false;
    out = FormatNumberText(std::to_string(KiloBytes(static_cast<std::uint64_t>(st.st_size)))) + " KB ";
    return true;
}

std::string FormatSizeKBorMB(std::uint64_t bytes)
{
    const std::uint64_t kb = KiloBytes(bytes);
    // Megabytes are cut, not rounded: 1536 KB shows as 1 MB.
    if (kb >= 1024) return FormatNumberText(std::to_string(kb / 1024)) + " MB ";
    return FormatNumberText(std::to_string(kb)) + " KB ";
}

// Leading zeros are dropped and a minus sign is kept: "-0012345" becomes "-12,345" with a comma as
// separator.
std::string FormatNumberText(std::string_view number)
{
    if (number.empty()) return std::string(number);
    const bool negative = number[0] == '-';
    std::string_view digits = negative ? number.substr(1) : number;
    if (digits.empty()) return std::string(number);
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::string(number);
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    std::string out;
    const std::string separator = ThousandsSeparator();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: in 12345 the separator goes in at i = 2, where three
        // remain.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string GetFileNamePart(std::string_view path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string ProgramNameOf(std::string_view programPath)
{
    std::string name = GetFileNamePart(programPath);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    // The cut leaves room for the endings added later, such as "_Error.zip" and a backup number.
    name = CutText(name, 200);
    // A name that is empty or only dots will not do: ".." loses its last dot, leaves "." and so
    // gives the fallback.
    bool usable = false;
    for (char c : name)
        if (c != '.') usable = true;
    return usable ? name : std::string("Quorbit5");
}

std::string ArchivePathFor(const std::string& logFolder, std::string_view programPath)
{
    return logFolder + ProgramNameOf(programPath) + "_Error" + ".zip";
}

bool BackupExistingFile(const std::string& path)
{
    if (!plat::FileExists(path)) return true;
    // Only a taken number moves on to the next; a copy that fails ends the search with its result.
    for (int i = 1; i <= 9999; ++i) {
        const std::string copy = path + plat::Format(".%04d", i);
        if (plat::FileExists(copy)) continue;
        return CopyNoOverwrite(path, copy);
    }
    return false;
}

bool AddReportEntry(ReportFileList& list, const std::string& path, const char* description, const char* type)
{
    std::string size;
    if (!FormatFileSizeKB(path, size)) return false;
    auto entry = std::make_unique<ReportFileEntry>();
    entry->path = path;
    entry->description = description;
    entry->size = size;
    entry->type = type;
    list.push_back(std::move(entry));
    return true;
}

void AddRegistryFiles(ReportFileList& list, const std::string& logFolder, const plat::SettingsStore& store)
{
    const std::string path = logFolder + kRegistryFileName;
    if (ExportRegistryKey(kSettingsKeyText, path, store)) AddReportEntry(list, path, "Registry File", "Text Document");
}

// The results are ignored on purpose: a missing or empty file just stays out of the list.
void AddReportFiles(ReportFileList& list, const std::string& logFolder, int mode)
{
    AddReportEntry(list, logFolder + kErrorLogFileName, "Crash log", "Text Document");
    AddReportEntry(list, logFolder + kDeviceMessagesFileName, "Device Messages", "LOG File");
    if (mode != 2) AddReportEntry(list, logFolder + kCrashDumpFileName, "Crash Dump", "DMP File");
}

void WriteDescription(ReportFileList& list, const std::string& logFolder, const std::string& text, bool* added)
{
    const std::string path = logFolder + kDescriptionFileName;
    const std::string cut = CutText(text, kDescriptionLimit);
    // Written beside and renamed; when that fails no older description may
    // stand in for this one.
    if (!plat::WriteFileAtomicMode(path, cut.data(), cut.size(), 0600)) {
        plat::RemoveFile(path);
        return;
    }
    // An empty description is written but not listed, and *added stays false, so a later call with
    // text can still list it. Once set, the flag keeps repeated calls from listing the file twice.
    if (added && !*added && AddReportEntry(list, path, "Error Description", "Text Document")) *added = true;
}

void RemoveStaleDescription(const std::string& logFolder)
{
    plat::RemoveFile(logFolder + kDescriptionFileName);
}

} // namespace crash
