// Address mnemonics files (.amn), read against the bus mode of the first
// byte (0 to 5). A refused file leaves the list as it was (it stores the
// same bytes as before); a taken one stores bytes that read back into a
// list storing the same bytes again.

#include "platform/Archive.h"
#include "trace/parallel/AddrMnemonicFile.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 6;
    std::vector<CAddrMnemonic> list = {CAddrMnemonic("kept", 1, 0x10, 0x1F)};
    const std::vector<std::uint8_t> before = amn::StoredMnemonics(list, mode);
    plat::MemoryStream in(data + 1, size - 1);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    const amn::ReadOutcome o = amn::ReadMnemonics(ar, mode, list);
    if (!o.ok) {
        if (o.message.empty() || amn::StoredMnemonics(list, mode) != before)
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> once = amn::StoredMnemonics(list, mode);
    std::vector<CAddrMnemonic> again;
    plat::MemoryStream back(once);
    plat::Archive ar2(back, plat::Archive::Mode::Load);
    if (!amn::ReadMnemonics(ar2, mode, again).ok || amn::StoredMnemonics(again, mode) != once)
        std::abort();
    return 0;
}
