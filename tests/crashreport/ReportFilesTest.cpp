/*
 * Checks the way from log files on disk to the packed report: size texts, the list of files, the
 * archive's name, its numbered backups, the zip itself and the text or hex view of a file. The
 * tests write real files into a temporary folder, build a list of entries from them and let
 * CreateReportZip pack those whose send flag is set. The archive is then read back and compared by
 * names, contents and dates. The order of the list is the order in the archive, so the order of
 * the calls that fill the list matters.
 */
#include "CrashTestSupport.h"

#include "crashreport/FileView.h"
#include "crashreport/ReportZip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <sys/time.h>

using namespace crashtest;

namespace {

TEST(ReportFiles, SizeTexts)
{
    TempFolder dir;
    struct Case {
        std::size_t bytes;
        const char* expected;
    };
    // Sizes round to the nearest KB but never below 1: 1535 / 1024 = 1.499 gives 1, 1536 / 1024 =
    // 1.5 gives 2, and 1234567 / 1024 = 1205.6 gives 1,206. The space at the end belongs to the
    // text.
    for (const Case& c : {Case{1, "1 KB "}, Case{100, "1 KB "}, Case{1535, "1 KB "}, Case{1536, "2 KB "},
                          Case{1234567, "1,206 KB "}}) {
        const std::string path = dir.File("f" + std::to_string(c.bytes));
        WriteFile(path, std::string(c.bytes, 'x'));
        // The old content shows that the function replaces the text and does not append to it.
        std::string out = "stale";
        EXPECT_TRUE(crash::FormatFileSizeKB(path, out)) << c.bytes;
        EXPECT_EQ(out, c.expected) << c.bytes;
    }
    std::string out = "stale";
    WriteFile(dir.File("empty"), "");
    // An empty file counts as a failure here, and the stale text must be cleared, not left for the
    // caller to show.
    EXPECT_FALSE(crash::FormatFileSizeKB(dir.File("empty"), out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(crash::FormatFileSizeKB(dir.File("missing"), out));
    EXPECT_FALSE(crash::FormatFileSizeKB(dir.Path(), out));   // a folder
    // Byte counts: 0 shows as 1 KB, from 1024 KB on whole megabytes.
    const std::pair<std::uint64_t, const char*> counts[] = {
        {0, "1 KB "}, {1535, "1 KB "}, {1048063, "1,023 KB "}, {1048064, "1 MB "}, {0xA00001, "10 MB "},
        {0x1FFFFFFFEull, "8,192 MB "}, {UINT64_MAX, "17,592,186,044,416 MB "}};
    // The step to megabytes follows the rounded KB: 1048063 bytes are 1023.499 KB and stay 1,023
    // KB, while 1048064 are 1023.5, round to 1024 and become 1 MB. For UINT64_MAX, adding half a
    // unit in 64 bits before dividing would wrap round to a tiny number; the right result is 2^64
    // / 2^20 = 2^44.
    for (const auto& [bytes, text] : counts) EXPECT_EQ(crash::FormatSizeKBorMB(bytes), text) << bytes;
    EXPECT_EQ(crash::FormatNumberText("1234567"), "1,234,567");
    EXPECT_EQ(crash::FormatNumberText("999"), "999");
    // The minus sign is not counted as a digit when the groups of three are formed.
    EXPECT_EQ(crash::FormatNumberText("-1000"), "-1,000");
    // Text that is not a plain number comes back as it was.
    EXPECT_EQ(crash::FormatNumberText("12a"), "12a");
}

TEST(ReportFiles, ListByModeLeavesEmptyAndMissingOut)
{
    TempFolder dir;
    WriteFile(dir.File("ERRORLOG.TXT"), std::string(100, 'e'));
    // With no bytes in it, this file must be missing from the list in every mode below.
    WriteFile(dir.File("DEVICEMESSAGES.LOG"), "");
    WriteFile(dir.File("CRASH.DMP"), std::string(1536, '\0'));
    struct Case {
        int mode;
        std::vector<std::string> names;
    };
    // Mode 2 leaves the dump out; 7, a mode with no rule of its own here, lists the same files as
    // 0.
    for (const Case& c : {Case{0, {"ERRORLOG.TXT", "CRASH.DMP"}}, Case{1, {"ERRORLOG.TXT", "CRASH.DMP"}},
                          Case{2, {"ERRORLOG.TXT"}}, Case{7, {"ERRORLOG.TXT", "CRASH.DMP"}}}) {
        crash::ReportFileList list;
        crash::AddReportFiles(list, dir.Path(), c.mode);
        std::vector<std::string> names;
        for (const auto& e : list) names.push_back(crash::GetFileNamePart(e->path));
        EXPECT_EQ(names, c.names) << c.mode;
    }
    crash::ReportFileList list;
    crash::AddReportFiles(list, dir.Path(), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->description, "Crash log");
    EXPECT_EQ(list[0]->type, "Text Document");
    EXPECT_EQ(list[0]->size, "1 KB ");
    EXPECT_EQ(list[1]->description, "Crash Dump");
    EXPECT_EQ(list[1]->type, "DMP File");
    EXPECT_EQ(list[1]->size, "2 KB ");
    // A new entry starts checked, so a file is sent unless the user unticks it.
    EXPECT_TRUE(list[1]->send);
}

TEST(ReportFiles, ArchiveNameOnlyFromTheBaseName)
{
    struct Case {
        const char* programPath;
        const char* name;
    };
    // Both kinds of slash end the folder part, and only the last extension is cut, so a.b.c gives
    // a.b. Where nothing usable is left, as with "..", an empty path or .hidden, the fixed name
    // steps in. Because folders are dropped, "../" in the program path cannot move the archive out
    // of the log folder.
    for (const Case& c : {Case{"/opt/quorbit5/Quorbit5", "Quorbit5"}, Case{"C:\\P\\Quorbit5.exe", "Quorbit5"},
                          Case{"../../../etc/evil.sh", "evil"}, Case{"/tmp/x/..", "Quorbit5"}, Case{"", "Quorbit5"},
                          Case{"a.b.c", "a.b"}, Case{".hidden", "Quorbit5"}}) {
        EXPECT_EQ(crash::ProgramNameOf(c.programPath), c.name) << c.programPath;
        EXPECT_EQ(crash::ArchivePathFor("/logs/", c.programPath), std::string("/logs/") + c.name + "_Error.zip")
            << c.programPath;
    }
    // The cut to 200 leaves room for what is added later: with _Error.zip and .0001 the name has
    // 215 characters, below the usual limit of 255 bytes for a file name.
    EXPECT_EQ(crash::ProgramNameOf(std::string(300, 'n') + ".exe").size(), 200u);
}

TEST(ReportFiles, BackupTakesTheFirstFreeNumber)
{
    TempFolder dir;
    const std::string zip = dir.File("Quorbit5_Error.zip");
    EXPECT_TRUE(crash::BackupExistingFile(zip));   // nothing to back up
    WriteFile(zip, "first");
    EXPECT_TRUE(crash::BackupExistingFile(zip));
    EXPECT_EQ(ReadFile(zip + ".0001"), "first");
    // Changing the first copy makes it possible to see that later backups leave it alone.
    WriteFile(zip + ".0001", "older");
    WriteFile(zip, "current");
    EXPECT_TRUE(crash::BackupExistingFile(zip));
    EXPECT_EQ(ReadFile(zip + ".0002"), "current");
    EXPECT_EQ(ReadFile(zip + ".0001"), "older");
    // The zip was not written again since the last backup, yet it can be backed up once more: the
    // backup copies the file and leaves the original in place.
    EXPECT_TRUE(crash::BackupExistingFile(zip));
    EXPECT_EQ(ReadFile(zip + ".0003"), "current");
}

TEST(ReportFiles, ZipHoldsTheCheckedFilesInListOrderUnderBareNames)
{
    TempFolder dir;
    plat::SettingsStore store(dir.File("s.reg"));
    ASSERT_TRUE(store.SetString("Software\\TRELAX\\Quorbit5", "SmtpPassword", "hunter2-do-not-leak"));
    ASSERT_TRUE(store.SetString("Software\\TRELAX\\Quorbit5", "Path", "/x"));
    WriteFile(dir.File("ERRORLOG.TXT"), "log");
    WriteFile(dir.File("DEVICEMESSAGES.LOG"), "messages");
    WriteFile(dir.File("CRASH.DMP"), std::string(70000, '\x7f'));   // more than one 64 KiB piece
    crash::ReportFileList list;
    // The registry export goes first and the description last, which gives the expected order of
    // the entries below.
    crash::AddRegistryFiles(list, dir.Path(), store);
    crash::AddReportFiles(list, dir.Path(), 0);
    bool added = false;
    crash::WriteDescription(list, dir.Path(), "what I did", &added);
    EXPECT_TRUE(added);
    // The second call writes the new text into the same file but must not add a second entry, or
    // the archive would hold ERRORDESC.TXT twice.
    crash::WriteDescription(list, dir.Path(), "again", &added);   // added once only
    const std::string zip = crash::ArchivePathFor(dir.Path(), "/opt/q/Quorbit5");
    // The result is the number of files packed.
    EXPECT_EQ(crash::CreateReportZip(list, zip), 5);
    const auto entries = ZipEntries(zip);
    const std::vector<std::string> expected{"REGISTRY.TXT", "ERRORLOG.TXT", "DEVICEMESSAGES.LOG", "CRASH.DMP",
                                            "ERRORDESC.TXT"};
    EXPECT_EQ(ZipNames(zip), expected);
    ASSERT_EQ(entries.size(), 5u);
    // 70000 bytes are one full piece of 65536 and a rest of 4464; comparing all of them shows that
    // nothing is lost or doubled where the pieces meet.
    EXPECT_EQ(entries[3].second, std::string(70000, '\x7f'));
    EXPECT_EQ(entries[4].second, "again");
    for (const auto& [name, data] : entries) EXPECT_EQ(data.find("hunter2-do-not-leak"), std::string::npos) << name;
    EXPECT_NE(entries[0].second.find("\"SmtpPassword\"=\"<hidden>\""), std::string::npos);

    // Unchecked files stay out; the old archive is kept as a numbered copy.
    for (auto& e : list) e->send = e->description == "Error Description";
    // Without further arguments the call backs up an existing archive before it writes the new
    // one, so the five-file archive turns up below as .0001.
    EXPECT_EQ(crash::CreateReportZip(list, zip), 1);
    EXPECT_EQ(ZipNames(zip), std::vector<std::string>{"ERRORDESC.TXT"});
    EXPECT_EQ(ZipNames(zip + ".0001"), expected);

    // Nothing checked: no archive is made anew (the old one was copied aside).
    for (auto& e : list) e->send = false;
    ::unlink(zip.c_str());
    // The zip was deleted just before, so a file found afterwards could only come from this call.
    EXPECT_EQ(crash::CreateReportZip(list, zip), 0);
    EXPECT_FALSE(plat::FileExists(zip));
    // An archive that cannot be created counts 0.
    for (auto& e : list) e->send = true;
    EXPECT_EQ(crash::CreateReportZip(list, dir.File("no/such/a.zip")), 0);
}

// Each entry carries its file's modification time (local time, two-second
// steps), not the zero DOS date.
TEST(ReportFiles, ZipEntriesAreDatedWithTheFilesTimes)
{
    TempFolder dir;
    // The seconds are even on purpose: a zip stores them in steps of two, so an odd second would
    // not come back as it was set.
    struct Case {
        const char* name;
        int year, month, day, hour, minute, second;
        const char* expected;
    };
    const Case cases[] = {{"ERRORLOG.TXT", 2026, 12, 18, 4, 5, 6, "2026-12-18 04:05:06"},
                          {"CRASH.DMP", 1999, 1, 31, 23, 59, 58, "1999-01-31 23:59:58"},
                          {"ERRORDESC.TXT", 2030, 6, 1, 0, 0, 0, "2030-06-01 00:00:00"}};
    crash::ReportFileList list;
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        WriteFile(path, c.name);
        std::tm local{};
        // The tm fields count years from 1900 and months from 0, so December 2026 is stored as 126
        // and 11.
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        // With -1 mktime finds out by itself whether summer time applies. A fixed 0 would shift
        // the June date by an hour in zones that have it.
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        const struct timeval times[2] = {{when, 0}, {when, 0}};
        // The time is set after the file is written, since writing would set it to now again.
        ASSERT_EQ(::utimes(path.c_str(), times), 0);
        // Path and send flag are all that is filled in; packing must manage without description,
        // type and size text.
        auto entry = std::make_unique<crash::ReportFileEntry>();
        entry->path = path;
        entry->send = true;
        list.push_back(std::move(entry));
    }
    const std::string zip = dir.File("dated.zip");
    ASSERT_EQ(crash::CreateReportZip(list, zip), 3);
    const auto dates = ZipEntryDates(zip);
    ASSERT_EQ(dates.size(), 3u);
    for (std::size_t i = 0; i < dates.size(); ++i) {
        EXPECT_EQ(dates[i].first, cases[i].name);
        EXPECT_EQ(dates[i].second, cases[i].expected) << cases[i].name;
    }
}

// The packing's progress: the archive's creation, then each file with its
// place among those packed; a cancel from another thread between pieces
// leaves no new archive and keeps the old one.
TEST(ReportFiles, ZipProgressAndCancel)
{
    TempFolder dir;
    crash::ReportFileList list;
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
        // 200000 bytes need four pieces of 64 KiB, so there are piece borders left at which a
        // cancel can take effect after a file was announced.
        WriteFile(dir.File(name), std::string(200000, name[0]));
        auto entry = std::make_unique<crash::ReportFileEntry>();
        entry->path = dir.File(name);
        list.push_back(std::move(entry));
    }
    // With A.TXT unchecked, B.TXT must be announced as 1/2 and not as 2/3: place and count cover
    // the packed files only.
    list[0]->send = false;
    std::vector<std::string> seen;
    std::atomic<bool> cancel{false};
    crash::ReportZipProgress progress;
    progress.creating = [&](const std::string& path) { seen.push_back("create " + path); };
    progress.packing = [&](int place, int count, const std::string& path) {
        seen.push_back(std::to_string(place) + "/" + std::to_string(count) + " " + path);
    };
    // Only the address is handed over, so the flag must outlive each packing call that uses this
    // progress object.
    progress.cancel = &cancel;
    const std::string zip = dir.File("r.zip");
    EXPECT_EQ(crash::CreateReportZip(list, zip, true, progress), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"create " + zip, "1/2 " + dir.File("B.TXT"), "2/2 " + dir.File("C.TXT")}));
    EXPECT_EQ(ZipNames(zip), (std::vector<std::string>{"B.TXT", "C.TXT"}));

    // Cancelled while the second file is packed.
    seen.clear();
    // Sets the flag to false at the first file and to true at the second, so the cancel comes when
    // one file is already packed.
    progress.packing = [&](int place, int, const std::string&) { cancel = place == 2; };
    // A cancel gives -1, which keeps it apart from 0 for an archive that holds nothing or cannot
    // be created.
    EXPECT_EQ(crash::CreateReportZip(list, zip, false, progress), -1);
    EXPECT_EQ(ZipNames(zip), (std::vector<std::string>{"B.TXT", "C.TXT"}));   // the old archive
    // The unfinished archive under its temporary name must be gone as well.
    EXPECT_FALSE(plat::FileExists(zip + ".part"));
    // Cancelled before it began: nothing is made.
    ::unlink(zip.c_str());
    // The flag is still true from the run before.
    EXPECT_EQ(crash::CreateReportZip(list, zip, false, progress), -1);
    EXPECT_FALSE(plat::FileExists(zip));
}

TEST(FileView, TextOrHexDump)
{
    const std::uint8_t abcd[] = {0x61, 0x62, 0x63, 0x64, 0x01, 0x02, 0x03, 0x04, 0x05};
    // Four bytes form one little-endian word, so 61 62 63 64 reads 64636261. A short row is filled
    // up with zeros, which show as dots in the text column.
    EXPECT_EQ(crash::FormatHexDump(abcd, 4), "0x00000000: 64636261 00000000 00000000 00000000 abcd............\r\n\r\n");
    const std::string five = crash::FormatFileView(abcd + 4, 5);   // 5 bad bytes: hex
    EXPECT_EQ(five, "0x00000000: 04030201 00000005 00000000 00000000 ................\r\n\r\n");
    const std::uint8_t sixteen[16] = {1, 2, 3, 4, 5, 6, 7, 8, 0x80, 0xff, 0x7f, 0x20, 0x41, 0, 0, 0};
    // A length that is a full multiple of 16 is followed by one more row of zeros. In the text
    // column 0x20 shows as a space, while 0x7f, 0x80 and 0xff show as dots.
    EXPECT_EQ(crash::FormatHexDump(sixteen, 16), "0x00000000: 04030201 08070605 207fff80 00000041 ........... A...\r\n"
                                                 "0x00000010: 00000000 00000000 00000000 00000000 ................\r\n\r\n");

    struct Case {
        const char* what;
        std::string bytes;
        bool text;
    };
    const Case cases[] = {
        {"plain", "hello\r\n\tworld\f\v", true},
        {"four 0x01", std::string(50, 'a') + std::string(4, '\x01') + std::string(46, 'a'), true},
        {"five 0x01", std::string(50, 'a') + std::string(5, '\x01') + std::string(45, 'a'), false},
        {"five 0x01 after byte 100", std::string(100, 'a') + std::string(5, '\x01'), true},
        {"utf-8, four high bytes", "\xC3\xA4\xC3\xA4 text", true},
        {"utf-8, five high bytes", "\xC3\xA4\xC3\xA4\xC3 text", false},
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        // Only the first 100 bytes are judged, and five bytes outside 32 to 126 make the file
        // binary. Line ends, tab, form feed and vertical tab are not counted; each byte of a UTF-8
        // letter is, so two such letters pass and a fifth high byte tips the result.
        EXPECT_EQ(crash::IsTextBuffer(p, std::min<std::size_t>(c.bytes.size(), 100), 5, 32, 126), c.text) << c.what;
        const std::string view = crash::FormatFileView(p, c.bytes.size());
        // The address of the first row marks a hex dump, so the view must start with it exactly
        // when the buffer is not text.
        EXPECT_EQ(view.rfind("0x00000000: ", 0) == 0, !c.text) << c.what;
    }
    // Text is shown up to its first zero byte.
    const std::string withZero("ab\0cd", 5);
    // The length 5 given to the string keeps the bytes after the zero, which the view must then
    // drop. A single zero byte is below the limit of five, so the buffer is still shown as text.
    EXPECT_EQ(crash::FormatFileView(reinterpret_cast<const std::uint8_t*>(withZero.data()), 5), "ab");
}

} // namespace
