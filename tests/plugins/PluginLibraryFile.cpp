#include "PluginLibraryFile.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace simtest {
namespace {

template <typename T>
bool ReadAt(const std::vector<char>& file, std::uint64_t offset, T* out)
{
    if (offset > file.size() || file.size() - offset < sizeof(T))
        return false;
    std::memcpy(out, file.data() + offset, sizeof(T));
    return true;
}

// The terminated string at offset in a string table section.
std::string StringAt(const std::vector<char>& file, const Elf64_Shdr& table, std::uint64_t offset)
{
    if (offset >= table.sh_size || table.sh_offset > file.size() || file.size() - table.sh_offset < table.sh_size)
        return {};
    const char* begin = file.data() + table.sh_offset + offset;
    const char* end = file.data() + table.sh_offset + table.sh_size;
    return std::string(begin, std::find(begin, end, '\0'));
}

} // namespace

LibraryFileInfo ReadLibraryFile(const std::string& path)
{
    LibraryFileInfo info;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr eh;
    if (!ReadAt(file, 0, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr)) {
        info.error = "not a 64-bit little-endian ELF file: " + path;
        return info;
    }
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (!ReadAt(file, eh.e_shoff + i * sizeof(Elf64_Shdr), &sections[i])) {
            info.error = "section table cut short";
            return info;
        }
    bool sawSymbols = false, sawDynamic = false;
    for (const Elf64_Shdr& s : sections) {
        if ((s.sh_type != SHT_DYNSYM && s.sh_type != SHT_DYNAMIC) || s.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& strings = sections[s.sh_link];
        if (s.sh_type == SHT_DYNSYM) {
            sawSymbols = true;
            for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= s.sh_size; at += sizeof(Elf64_Sym)) {
                Elf64_Sym sym;
                if (!ReadAt(file, s.sh_offset + at, &sym))
                    break;
                const unsigned bind = ELF64_ST_BIND(sym.st_info), visibility = ELF64_ST_VISIBILITY(sym.st_other);
                if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE) ||
                    (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
                    continue;
                info.exported.push_back(StringAt(file, strings, sym.st_name));
            }
        } else {
            sawDynamic = true;
            for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= s.sh_size; at += sizeof(Elf64_Dyn)) {
                Elf64_Dyn d;
                if (!ReadAt(file, s.sh_offset + at, &d) || d.d_tag == DT_NULL)
                    break;
                if (d.d_tag == DT_NEEDED)
                    info.needed.push_back(StringAt(file, strings, d.d_un.d_val));
            }
        }
    }
    info.ok = sawSymbols && sawDynamic;
    if (!info.ok)
        info.error = "no dynamic symbol table or dynamic section";
    return info;
}

void ExpectOnlySimInterfaceAndNoQt(const std::string& path)
{
    const LibraryFileInfo info = ReadLibraryFile(path);
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.exported, std::vector<std::string>{"GetSimInterface"});
    EXPECT_FALSE(info.needed.empty());
    for (const std::string& library : info.needed)
        EXPECT_EQ(library.find("Qt"), std::string::npos) << path << " needs " << library;
}

} // namespace simtest
