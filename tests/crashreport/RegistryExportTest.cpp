/*
 * Checks how a settings key is written out as registry text, and which key texts, output paths and
 * write errors make the export fail. A helper fills a store in a temporary folder with values that
 * need special treatment; the tests export it and compare the text or look for the file. One test
 * swaps in a write function that lives outside the store, so it has to be put back before other
 * exports run.
 */
#include "CrashTestSupport.h"

#include "crashreport/RegistryExport.h"

#include <gtest/gtest.h>

using namespace crashtest;

namespace {

constexpr const char* kKey = "Software\\TRELAX\\Quorbit5";
constexpr const char* kSecret = "hunter2-do-not-leak";

// The settings of the golden file: the edge cases of the export.
void PlantSettings(plat::SettingsStore& store)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on with a partly filled
    // store. This first value has an empty name and empty text and must come out as ""="".
    ASSERT_TRUE(store.SetString(kKey, "", ""));
    // The text ends in a backslash, which unescaped would swallow the closing quote of its line.
    ASSERT_TRUE(store.SetString(kKey, "Path", "C:\\"));
    ASSERT_TRUE(store.SetString(kKey, "Quote", "say \"hi\""));
    ASSERT_TRUE(store.SetString(kKey, "Tab", "a\tb"));
    ASSERT_TRUE(store.SetString(kKey, "Umlaut", "\xC3\xA4"));
    ASSERT_TRUE(store.SetDword(kKey, "Count", 500));
    std::uint8_t blob[20];
    // The sum passes a byte at i = 16: 0xF0 + 16 = 0x100, stored as 0x00. So the blob runs f0 to
    // ff and then 00 to 03, and its 20 bytes reach past the line break after index 16.
    for (int i = 0; i < 20; ++i) blob[i] = static_cast<std::uint8_t>(0xF0 + i);
    ASSERT_TRUE(store.SetBinary(kKey, "Blob", blob, sizeof blob));
    ASSERT_TRUE(store.SetString(kKey, "SmtpPassword", kSecret));
    // A secret held as a number: it must come out as the hidden text, not as dword:000004d2.
    ASSERT_TRUE(store.SetDword(kKey, "ApiTOKEN", 1234));
    ASSERT_TRUE(store.SetString(std::string(kKey) + "\\CustomizeFileLocationPage", "Log", "/srv/logs"));
    ASSERT_TRUE(store.SetDword(std::string(kKey) + "\\CustomizeFileLocationPage\\Deeper", "Level", 2));
    ASSERT_TRUE(store.CreateKey(std::string(kKey) + "\\Empty"));
}

TEST(RegistryExport, EveryValueForm)
{
    TempFolder dir;
    plat::SettingsStore store(dir.File("s.reg"));
    PlantSettings(store);
    const std::string out = dir.File("REGISTRY.TXT");
    ASSERT_TRUE(crash::ExportRegistryKey("HKCU\\Software\\TRELAX\\Quorbit5", out, store));
    const std::string text = ReadFile(out);
    // The header, then each key as a blank line and its bracketed path; a
    // string's backslash and quote get a backslash, other bytes outside
    // 0x20-0x7E are \%02x; a number is 8 hex digits; binary data breaks the
    // line after the bytes of index 16, 32 ...; secrets are hidden.
    const std::string key = "[HKEY_CURRENT_USER\\Software\\TRELAX\\Quorbit5";
    // Values stand in the order they were planted, and a key's values come before its sub-keys, so
    // a change in PlantSettings needs the same change here.
    const std::string expected = "REGEDIT4\r\n"
                                 "\r\n" + key + "]\r\n"
                                 "\"\"=\"\"\r\n"
                                 "\"Path\"=\"C:\\\\\"\r\n"
                                 "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
                                 "\"Tab\"=\"a\\09b\"\r\n"
                                 "\"Umlaut\"=\"\\c3\\a4\"\r\n"
                                 "\"Count\"=dword:000001f4\r\n"
                                 "\"Blob\"=hex:f0,f1,f2,f3,f4,f5,f6,f7,f8,f9,fa,fb,fc,fd,fe,ff,00,\r\n"
                                 "01,02,03\r\n"
                                 "\"SmtpPassword\"=\"<hidden>\"\r\n"
                                 "\"ApiTOKEN\"=\"<hidden>\"\r\n"
                                 "\r\n" + key + "\\CustomizeFileLocationPage]\r\n"
                                 "\"Log\"=\"/srv/logs\"\r\n"
                                 "\r\n" + key + "\\CustomizeFileLocationPage\\Deeper]\r\n"
                                 "\"Level\"=dword:00000002\r\n"
                                 "\r\n" + key + "\\Empty]\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.rfind("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\TRELAX\\Quorbit5]\r\n", 0), 0u);
    EXPECT_EQ(text.find(kSecret), std::string::npos);
    EXPECT_NE(text.find("\"SmtpPassword\"=\"<hidden>\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"ApiTOKEN\"=\"<hidden>\"\r\n"), std::string::npos);
}

TEST(RegistryExport, RootNamesLongShortAndPrefix)
{
    TempFolder dir;
    plat::SettingsStore store(dir.File("s.reg"));
    PlantSettings(store);
    // The short name, the full name and a shortened long name in either case must all give the
    // full name in the heading.
    for (const char* root : {"HKCU", "HKEY_CURRENT_USER", "hkey_cu", "HKEY_CU"}) {
        const std::string out = dir.File("r.txt");
        EXPECT_TRUE(crash::ExportRegistryKey(std::string(root) + "\\Software\\TRELAX\\Quorbit5", out, store)) << root;
        EXPECT_NE(ReadFile(out).find("[HKEY_CURRENT_USER\\Software\\TRELAX\\Quorbit5]"), std::string::npos) << root;
    }
    EXPECT_EQ(crash::ParseRegistryRoot("HKU"), crash::RegistryRoot::Users);
    EXPECT_EQ(crash::ParseRegistryRoot("HKEY_"), crash::RegistryRoot::ClassesRoot);   // first long name of the table
    EXPECT_EQ(crash::ParseRegistryRoot("HKX"), crash::RegistryRoot::None);
    EXPECT_STREQ(crash::RegistryRootLongName(crash::RegistryRoot::None), "UNKNOWN");
}

TEST(RegistryExport, BadKeyTextsGiveFalseAndNoFile)
{
    TempFolder dir;
    plat::SettingsStore store(dir.File("s.reg"));
    PlantSettings(store);
    const char* bad[] = {
        "",                                        // empty
        "HKCU",                                    // no backslash
        "SoftwareTRELAXQuorbit5",                  // no backslash
        "HKXX\\Software\\TRELAX\\Quorbit5",        // no root
        "\\Software\\TRELAX\\Quorbit5",            // empty root part
        "HKCU\\",                                  // empty sub-key
        "HKLM\\Software\\TRELAX\\Quorbit5",        // a root the store does not hold
        "HKCU\\Software\\TRELAX\\Missing",         // no such key
    };
    for (const char* key : bad) {
        const std::string out = dir.File("bad.txt");
        WriteFile(out, "old");   // an old file does not outlive a failed export either
        // Only the Missing key starts with the old file in place, and its failed export must
        // remove it. For the other texts the file is deleted first, so the check below shows that
        // none was made.
        if (std::string(key).find("Missing") == std::string::npos) ::unlink(out.c_str());
        EXPECT_FALSE(crash::ExportRegistryKey(key, out, store)) << key;
        EXPECT_FALSE(plat::FileExists(out)) << key;
    }
    EXPECT_FALSE(crash::ExportRegistryKey("HKCU\\Software\\TRELAX\\Quorbit5", "", store));
}

TEST(RegistryExport, WriteFailureGivesFalseAndNoFile)
{
    TempFolder dir;
    plat::SettingsStore store(dir.File("s.reg"));
    PlantSettings(store);
    struct Case {
        const char* what;
        int failAfterCalls;   // calls that write before the failure
        long result;
    };
    // A result of 0 has to count as a failure just like -1; taken for progress, it could keep the
    // export repeating the same write.
    for (const Case& c : {Case{"first write fails", 0, -1}, Case{"second write fails", 1, -1},
                          Case{"nothing written", 0, 0}}) {
        int calls = 0;
        crash::SetRegistryWriteFunctionForTesting([&](int fd, const void* data, std::size_t size) -> long {
            // A short write of at most ten bytes. With failAfterCalls 1 the first call leaves a
            // piece of the file on disk and the second fails, so the export has a started file to
            // remove.
            if (calls++ < c.failAfterCalls) return static_cast<long>(::write(fd, data, size < 10 ? size : 10));
            errno = EIO;
            return c.result;
        });
        const std::string out = dir.File("w.txt");
        EXPECT_FALSE(crash::ExportRegistryKey("HKCU\\Software\\TRELAX\\Quorbit5", out, store)) << c.what;
        EXPECT_FALSE(plat::FileExists(out)) << c.what;
    }
    // The installed lambda refers to calls and c, which ended with the loop, so it must be taken
    // out before the next export.
    crash::SetRegistryWriteFunctionForTesting({});
    EXPECT_TRUE(crash::ExportRegistryKey("HKCU\\Software\\TRELAX\\Quorbit5", dir.File("w.txt"), store));
    // A folder that cannot hold the file.
    EXPECT_FALSE(crash::ExportRegistryKey("HKCU\\Software\\TRELAX\\Quorbit5", dir.File("no/such/x.txt"), store));
}

TEST(RegistryExport, SecretNames)
{
    for (const char* name : {"SmtpPassword", "password", "ClientSecret", "TOKEN", "MyCredentials"})
        EXPECT_TRUE(crash::IsSecretValueName(name)) << name;
    // Pass and Tok are only the start of a telling word and do not count, nor does an empty name.
    for (const char* name : {"Path", "Log", "Pass", "Tok", ""})
        EXPECT_FALSE(crash::IsSecretValueName(name)) << name;
}

} // namespace
