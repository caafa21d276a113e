#include "plugins/simulator/common/BatHW.h"
#include "platform/Files.h"

#include <cstdio>
#include <cstring>

namespace sim {

std::string CBatHW::SampleFileName(std::uint32_t busMode)
{
    switch (busMode) {
    case 0: return "PCI/PCI.pcs";
    case 1: return "PCIX/PCIX.pcs";
    case 2: return "VME/VME.pcs";
    case 4: return "PCIE/PCIe.pcs";
    default: return {};
    }
}

void CBatHW::Load(const std::string& folder, std::uint32_t busMode, PathResolver resolve)
{
    std::memset(rows, 0, sizeof rows);
    ruleBytes = RuleBytes(busMode);
    state = kStopped;
    rowIndex = 0;
    const std::string name = SampleFileName(busMode);
    std::FILE* file = nullptr;
    if (!name.empty() && (folder.empty() || folder.back() == '/'))
        file = plat::OpenRegularFileStream(resolve ? resolve(folder, name) : folder + name);
    if (!file) {
        fromFile = 0;
        rowCount = kMaxRows;
        return;
    }
    fromFile = 1;
    rowCount = 0;
    if (busMode == 4) {
        LoadLinkRows(file);
        std::fclose(file);
        return;
    }
    char line[kMaxLineLength + 2];
    while (rowCount < kMaxRows && std::fgets(line, sizeof line, file)) {
        const std::size_t length = std::strlen(line);
        if (length > kMaxLineLength && line[length - 1] != '\n')
            break;   // a longer line ends the file; the rows so far are kept
        int v[10] = {};
        const int n = std::sscanf(line, "%d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                  &v[6], &v[7], &v[8], &v[9]);
        if (n < 1)
            continue;
        for (int i = 0; i < n; ++i)
            if (v[i] >= 0 && v[i] < kLinkBytes * 8)
                rows[rowCount][v[i] / 8] |= static_cast<std::uint8_t>(1u << (v[i] % 8));
        ++rowCount;
    }
    std::fclose(file);
}

void CBatHW::LoadLinkRows(std::FILE* file)
{
    std::uint32_t count[2] = {0, 0};   // rows of link 0 and of link 1
    int link = -1;                       // rule lines before the first direction are ignored
    char line[kMaxLineLength + 2];
    while (std::fgets(line, sizeof line, file)) {
        const std::size_t length = std::strlen(line);
        if (length > kMaxLineLength && line[length - 1] != '\n')
            break;
        if (std::strncmp(line, "UP", 2) == 0) {
            link = 1;
            continue;
        }
        if (std::strncmp(line, "DOWN", 4) == 0) {
            link = 0;
            continue;
        }
        int v[10] = {};
        const int n = std::sscanf(line, "%d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                  &v[6], &v[7], &v[8], &v[9]);
        if (n < 1 || link < 0 || count[link] >= kMaxRows)
            continue;
        std::uint8_t* row = rows[count[link]] + (link == 1 ? kLinkBytes : 0);
        for (int i = 0; i < n; ++i)
            if (v[i] >= 0 && v[i] < kLinkBytes * 8)
                row[v[i] / 8] |= static_cast<std::uint8_t>(1u << (v[i] % 8));
        ++count[link];
    }
    rowCount = count[0] > count[1] ? count[0] : count[1];
}

void CBatHW::AddRandomViolations(int row)
{
    std::uniform_int_distribution<int> bit(0, 7);
    for (std::uint32_t i = 0; i < ruleBytes; ++i)
        rows[row][i] |= static_cast<std::uint8_t>(1u << bit(random_));
}

} // namespace sim
