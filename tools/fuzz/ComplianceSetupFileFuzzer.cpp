// Compliance checker setup files (".ccs"): read on a PCI and a PCI-X board
// with a few item counts. Checks: a refused or empty file leaves the
// caller's copy as it was; a file read has its indices inside the items and
// its revision inside 0 to 2, and writing it again reads back the same.

#include "FuzzSupport.h"

#include "checker/compliance/ComplianceSetupFile.h"

#include <cstdlib>
#include <vector>

using namespace compliance;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    const std::vector<std::uint8_t> bytes(data, data + size);
    for (bool pcix : {false, true}) {
        for (std::size_t items : {std::size_t{0}, std::size_t{7}, std::size_t{703}}) {
            SetupFileContent content;
            content.settings.reportFolder = "sentinel";
            content.setup.selected = {1};
            const SetupFileContent before = content;
            std::string error;
            const SetupFileRead read = ReadSetupFile(bytes, pcix, items, content, error);
            if (read != SetupFileRead::Read) {
                if (!(content == before))
                    std::abort();
                if ((read == SetupFileRead::Refused) == error.empty())
                    std::abort();
                continue;
            }
            if (content.setup.specRevision > 2 || content.setup.selected.size() > items ||
                content.setup.expanded.size() > items)
                std::abort();
            for (std::uint32_t i : content.setup.selected)
                if (i >= items)
                    std::abort();
            for (std::uint32_t i : content.setup.expanded)
                if (i >= items)
                    std::abort();
            SetupFileContent again;
            if (ReadSetupFile(WriteSetupFile(content, pcix), pcix, items, again, error) != SetupFileRead::Read ||
                !(again == content))
                std::abort();
        }
    }
    return 0;
}
