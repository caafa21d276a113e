// A command list file that claims a billion rows is refused before its
// buffer is allocated (counted with the test helpers' operator new).

#include "exerciser/ExerciserDoc.h"
#include "exerciser/ExerciserFileFormats.h"
#include "support/LargestAllocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ExerciserCommandListAllocation, BillionRowsAreRefusedWithoutAllocating) {
    for (int bus : {0, 2}) {
        const std::string text = bus == 2 ? "VME COMMAND LIST\nVERSION 1\n1000000000\n1\n"
                                          : "PCI COMMAND LIST\nVERSION 1\n1000000000\n1\n0\n";
        std::vector<std::uint8_t> buffer;
        std::string error;
        bool ok = true;
        const std::size_t largest = qbtest::LargestAllocation([&] {
            ok = exer::ParseCommandList(text, bus, "x.rcl", CExerciserDoc::kMessageLimit, buffer, error);
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "Failed to read command list header data");
        EXPECT_LT(largest, 4096u) << bus;
    }
}

} // namespace
