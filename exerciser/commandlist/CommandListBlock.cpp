/*
 * Converts between command records and the packed block, in both directions with the same offsets.
 * The bus decides the layout once per call, and header and row size follow from it. Records hold a
 * command's position in the bus's table while the block holds its code, so both methods need the
 * bus the records belong to. A field added to one method must be added to the other at the same
 * offset, and the row size must grow with it.
 */
#include "exerciser/commandlist/CommandListBlock.h"

#include "exerciser/ExerciserStateBlock.h"

namespace cmdlist {

std::vector<std::uint8_t> CommandListBlock::Build(const CmdListBus& bus, std::uint32_t repeat,
                                                  std::span<const VmeExerciserDmaCommand_T> records) {
    const bool vme = bus.VmeLayout();
    const std::size_t head = HeaderSize(vme), size = RowSize(vme);
    std::vector<std::uint8_t> out(head + size * records.size(), 0);
    exer::PutLe32(out, 0, static_cast<std::uint32_t>(records.size()));
    exer::PutLe32(out, 4, repeat);
    // This third word is what makes the header 12 bytes long here; the VME header ends after the
    // repeat count.
    if (!vme) exer::PutLe32(out, 8, 1);
    std::size_t at = head;
    for (const VmeExerciserDmaCommand_T& r : records) {
        exer::PutLe64(out, at, r.startAddress);
        exer::PutLe64(out, at + 8, r.endAddress);
        exer::PutLe32(out, at + 16, r.dataSize);
        exer::PutLe32(out, at + 20, r.burstLength);
        exer::PutLe32(out, at + 24, GetCommandCode(bus.Kind(), r.command));
        exer::PutLe32(out, at + 28, r.dataType);
        exer::PutLe64(out, at + 32, r.value);
        exer::PutLe32(out, at + 40, r.readToLocal);
        exer::PutLe32(out, at + 44, r.localAddress);
        if (vme) exer::PutLe32(out, at + 48, r.slaveSelect);
        at += size;
    }
    return out;
}

bool CommandListBlock::Parse(const CmdListBus& bus, std::span<const std::uint8_t> block, std::uint32_t& repeat,
                             std::vector<VmeExerciserDmaCommand_T>& records, std::string& error) {
    // Cleared before the checks, so a failed parse leaves no records, while repeat keeps the
    // caller's value.
    records.clear();
    const bool vme = bus.VmeLayout();
    const std::size_t head = HeaderSize(vme), size = RowSize(vme);
    if (block.size() < head) {
        error = "Failed to read command list header data";
        return false;
    }
    const std::uint64_t rows = exer::Le32At(block, 0);
    // Dividing the space avoids multiplying an unchecked row count: a VME block of 60 bytes has
    // room for (60 - 8) / 52 = 1 row, so a count of 2 is refused. Bytes after the last row are
    // tolerated.
    if (rows > (block.size() - head) / size) {
        error = "Failed to read command list data";
        return false;
    }
    repeat = exer::Le32At(block, 4);
    records.reserve(static_cast<std::size_t>(rows));
    const ListKind kind = bus.Kind();
    for (std::size_t i = 0, at = head; i < rows; ++i, at += size) {
        VmeExerciserDmaCommand_T r = DefaultCommand(bus.IsVme());
        r.startAddress = exer::Le64At(block, at);
        r.endAddress = exer::Le64At(block, at + 8);
        r.dataSize = exer::Le32At(block, at + 16);
        r.burstLength = exer::Le32At(block, at + 20);
        const int position = GetCommandIndex(kind, exer::Le32At(block, at + 24));
        r.command = position < 0 ? DefaultCommandPosition(kind) : static_cast<std::uint32_t>(position);
        r.dataType = exer::Le32At(block, at + 28);
        r.value = exer::Le64At(block, at + 32);
        r.readToLocal = exer::Le32At(block, at + 40);
        r.localAddress = exer::Le32At(block, at + 44);
        // Shorter rows carry no such field, so the record default stays.
        r.slaveSelect = vme ? exer::Le32At(block, at + 48) : r.slaveSelect;
        records.push_back(r);
    }
    return true;
}

} // namespace cmdlist
