/*
 * Maps a board record to the image files it takes and to their places in the firmware folder.
 * FirmwareImagesFor chooses a constant table and the image counts from the product type;
 * FirmwareImagePath then looks up one destination in a table and adds the frequency folder where
 * the board needs it. The tables live as long as the program, so the pointers and references
 * handed out stay valid.
 */
#include "comm/FirmwareImageTables.h"

#include "platform/Files.h"

namespace {

constexpr const char* kMain25x = "PXA25X/Halvarex25x.nb0";
constexpr const char* kBoot25x = "PXA25X/eboot25x.nb0";
constexpr const char* kAnalyzerPci = "PXA25X/XC2V3000/HalvarexPCI_s_a.bin";
constexpr const char* kAnalyzerVme = "PXA25X/XC2V3000/HalvarexVME_s_a.bin";

// The position is the destination number, so an empty string must hold each unused place. The
// names at 2 to 5 are bare because FirmwareImagePath puts the frequency folder before them.
constexpr FirmwareImageTable kPciTable = {
    kMain25x, kBoot25x, "HalvarexPCI_c_pci.bin", "HalvarexPCI_c_pcix.bin", "HalvarexPCI_c_ft.bin",
    "HalvarexPCI_c_E2.bin", "", "", kAnalyzerPci, kAnalyzerVme, "", "", "", "", "", "", "", ""};

// Unlike in the PCI table, the exerciser name at 2 brings its own folder, since FirmwareImagePath
// adds none for VME records.
constexpr FirmwareImageTable kVmeTable = {kMain25x,
                                          kBoot25x,
                                          "PXA25X/XC2V1000/HalvarexVME_c_vme.bin",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          kAnalyzerPci,
                                          kAnalyzerVme,
                                          "",
                                          "",
                                          "PXA25X/PLD/HalvarexVME_pc_vme64_rules.vvf",
                                          "PXA25X/PLD/HalvarexVME_pc_cpuif_pld.vvf",
                                          "PXA25X/PLD/HalvarexVME_pc_data_addr_stable.vvf",
                                          "PXA25X/PLD/HalvarexVME_pc_2e_rules.vvf",
                                          "PXA25X/PLD/HalvarexVME_c_pld.vvf",
                                          ""};

// The tables made here differ only at destination 12.
constexpr FirmwareImageTable MakeXmcTable(const char* spartan)
{
    return {"PXA27X/Halvarex27x.nb0", "PXA27X/eboot27x.nb0", "", "", "", "", "", "", "PXA27X/XC2VP70/HalvarexPCIE_s_a.bin",
            "", "", "", spartan, "", "", "", "", ""};
}
constexpr FirmwareImageTable kXmcTableK3 = MakeXmcTable("PXA27X/XC3S400/HalvarexPCIE_k3.vvf");
constexpr FirmwareImageTable kXmcTable = MakeXmcTable("PXA27X/XC3S400/HalvarexPCIE_xmc.vvf");
constexpr FirmwareImageTable kSaeTable = MakeXmcTable("PXA27X/XC3S400/HalvarexPCIE_sae.vvf");

}  // namespace

const FirmwareImageTable& PciImageTable() { return kPciTable; }
const FirmwareImageTable& VmeImageTable() { return kVmeTable; }

const FirmwareImageTable& XmcImageTable(std::int32_t productType, std::int32_t analyzerFlashType)
{
    // Flash type 2 decides before the product type, so a kProductSae record with it gets the k3
    // image too.
    if (analyzerFlashType == 2)
        return kXmcTableK3;
    return productType == kProductSae ? kSaeTable : kXmcTable;
}

FirmwareImageSet FirmwareImagesFor(const HwInfo_T& record)
{
    switch (record.productType) {
    case kProductPci:
    case kProductCompactPci:
    case kProductPciZeroSlot:
        return {&kPciTable, {2, 4, 0}};
    case kProductPmc:
        return {&kPciTable, {1, 4, 0}};
    case kProductVme:
    case 4: {
        // The counts stand in the order analyzer, exerciser, checker: 2, 1, 4, or 2, 0, 4 with
        // kHwCapNoExerciser.
        FirmwareImageSet set{&kVmeTable, {2, (record.capabilityFlags & kHwCapNoExerciser) ? 0 : 1, 4}};
        // Type 4 shares the table but ignores this switch.
        if (record.productType == kProductVme && (record.switchBankA & 0x01))
            set.counts.checker = 0;   // SW2 switch 1 on: no protocol checker images
        return set;
    }
    case kProductXmc:
    case kProductSae:
        return {&XmcImageTable(record.productType, record.analyzerFlashType), {1, 0, 1}};
    default:
        return {};
    }
}

std::string FirmwareImagePath(const std::string& firmwareFolder, const FirmwareImageTable& table, int destination,
                              const HwInfo_T& record, int exerciserVariant)
{
    // The range test must come first, as it guards the array access.
    if (destination < 0 || destination >= FIRMWARE_DEST_COUNT || !table[destination] || !*table[destination])
        return {};
    std::string folder = firmwareFolder;
    const std::int32_t type = record.productType;
    const bool parallelBoard = type == kProductPci || type == kProductCompactPci || type == kProductPmc ||
                               type == kProductPciZeroSlot;
    if (parallelBoard && destination >= 2 && destination <= 7) {
        // Only variant 0 consults the record; 1 gives the standard folder whatever the flag says.
        // Destination 3 of a PCI board with the flag set and variant 0 ends in Low
        // Frequency/HalvarexPCI_c_pcix.bin.
        const bool low = exerciserVariant == 2 ||
                         (exerciserVariant == 0 && (record.capabilityFlags & kHwCapLowFrequencyImage));
        folder = plat::JoinPath(folder, low ? "PXA25X/XC2V1500/Low Frequency" : "PXA25X/XC2V1500/Standard");
    }
    return plat::JoinPath(folder, table[destination]);
}
