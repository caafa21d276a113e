// Trace files that are FIFOs: every trace reader refuses one at once and
// says what it is, never that it does not exist.

#include "platform/io/TestFolder.h"
#include "support/BusModels.h"
#include "support/FifoGuard.h"
#include "trace/CTraceCache.h"
#include "trace/CTraceFileReader.h"
#include "trace/serial/CSerialTraceFileReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

TEST(TraceFifo, EveryTraceReaderRefusesAFifoAndSaysSo)
{
    qbtest::RegisterBusModels();
    struct Reader {
        const char* name;
        const char* file;
        std::function<std::string(const std::string&)> open;   // the error text; "" when it opened
    };
    const Reader readers[] = {
        {"analyzer trace reader", "bus.trc",
         [](const std::string& path) {
             CTraceFileReader reader;
             return reader.Open(path) ? std::string() : reader.GetErrorText();
         }},
        {"analyzer trace cache", "bus.trc",
         [](const std::string& path) {
             CTraceCache cache;
             return cache.OpenFile(path) ? std::string() : cache.GetErrorText();
         }},
        {"serial trace reader", "link.str",
         [](const std::string& path) {
             CSerialTraceFileReader reader;
             return reader.Open(path) ? std::string() : reader.GetErrorText();
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        qbtest::TestFolder dir;
        qbtest::FifoGuard fifo(dir.File(r.file));
        ASSERT_TRUE(fifo.Made());
        // Read-only, so the readers open it for reading only (a read-write
        // open of a FIFO would not wait anyway).
        ASSERT_EQ(::chmod(fifo.Path().c_str(), 0400), 0);
        const std::string error = fifo.Run([&] { return r.open(fifo.Path()); });
        EXPECT_FALSE(fifo.Blocked()) << "the reader waited for a writer";
        EXPECT_EQ(error, fifo.Path() + " is not a regular file");
    }
}

} // namespace
