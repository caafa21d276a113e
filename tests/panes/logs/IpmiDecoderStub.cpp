// Stand-ins for the outside IPMI decoder library.
#include <cstdint>
#include <cstdio>
#include <cstring>

#if !defined(QB_STUB_NOENTRY)
extern "C" __attribute__((visibility("default"))) int AdvancedIpmiDataDecode(const std::uint16_t* words, std::uint32_t count,
                                                                          char* text, std::int32_t* result)
{
#if defined(QB_STUB_LONG)
    // Writes 2000 characters (and its zero) into the 1024-byte buffer.
    std::memset(text, 'L', 2000);
    text[2000] = '\0';
    *result = 2;
#else
    // "Write <n> bytes" / "Read <n> bytes"; green for a write, blue for a read.
    const bool read = count > 0 && (words[0] & 1u);
    std::snprintf(text, 1024, "%s %u bytes", read ? "Read" : "Write", count - 1);
    *result = read ? 2 : 1;
#endif
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
#endif
