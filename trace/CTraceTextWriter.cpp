#include "trace/CTraceTextWriter.h"

#include "trace/CTraceFile.h"

CTraceTextWriter::CTraceTextWriter(CTraceFile& file) : file_(file)
{
    // Room for the last lines that take the buffer past its size.
    out_.reserve(kWriteBytes + 64 * 1024);
}

bool CTraceTextWriter::AppendLines(const std::string& text)
{
    std::size_t from = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        out_.append(text, from, nl - from);
        out_ += "\r\n";
        from = nl + 1;
    }
    out_.append(text, from, std::string::npos);
    return Spill();
}

bool CTraceTextWriter::Flush()
{
    if (out_.empty())
        return true;
    if (!file_.WriteAt(at_, out_.data(), out_.size()))
        return false;
    at_ += out_.size();
    out_.clear();
    return true;
}
