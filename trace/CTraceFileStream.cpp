#include "trace/CTraceFileStream.h"

#include "trace/CTraceFile.h"

#include <algorithm>
#include <cstring>

CTraceFileStream::CTraceFileStream(CTraceFile& file, std::uint64_t start, std::uint64_t limit, Mode mode)
    : file_(file), position_(start), limit_(std::max(start, limit)), mode_(mode)
{
}

std::size_t CTraceFileStream::Read(void* buffer, std::size_t size)
{
    if (mode_ != Mode::Load)
        return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size && position_ < limit_) {
        const std::uint64_t bufferEnd = bufferStart_ + buffer_.size();
        if (position_ < bufferStart_ || position_ >= bufferEnd) {
            const std::size_t fill = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, limit_ - position_));
            buffer_.resize(fill);
            if (!file_.ReadAt(position_, buffer_.data(), fill)) {
                error_ = file_.GetErrorText();
                buffer_.clear();
                return done;
            }
            bufferStart_ = position_;
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(position_ - bufferStart_);
        const std::size_t take = std::min(size - done, buffer_.size() - at);
        std::memcpy(out + done, buffer_.data() + at, take);
        done += take;
        position_ += take;
    }
    return done;
}

bool CTraceFileStream::Write(const void* data, std::size_t size)
{
    if (mode_ != Mode::Store)
        return false;
    const auto* in = static_cast<const std::uint8_t*>(data);
    buffer_.insert(buffer_.end(), in, in + size);
    if (buffer_.size() >= kBufferSize)
        return Flush();
    return true;
}

bool CTraceFileStream::Flush()
{
    if (mode_ != Mode::Store || buffer_.empty())
        return true;
    if (!file_.WriteAt(position_, buffer_.data(), buffer_.size())) {
        error_ = file_.GetErrorText();
        return false;
    }
    position_ += buffer_.size();
    buffer_.clear();
    return true;
}

std::uint64_t CTraceFileStream::Remaining() const
{
    return mode_ == Mode::Load ? limit_ - position_ : 0;
}
