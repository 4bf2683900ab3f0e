#include "platform/board/log_ring.h"

#include "platform/io/channel.h"

#include <cerrno>
#include <cstring>
#include <deque>

namespace os {

namespace {

constexpr std::size_t kLinesKept = 32;

class LogRing : public Channel
{
public:
    // The log writes each message in one piece.
    int Write(const void* data, std::size_t size) override
    {
        std::string_view message(static_cast<const char*>(data), size);
        if (const std::size_t start = message.find(m_filter); start != std::string_view::npos) {
            message.remove_prefix(start);
            if (m_lines.size() == kLinesKept) {
                m_lines.pop_front();
            }
            m_lines.emplace_back(message.substr(0, std::min(message.find('\n'), kLogRingLineSize - 1)));
        }
        return static_cast<int>(size);
    }

    int Ioctl(int request, Arg argument) override
    {
        char* const text = reinterpret_cast<char*>(argument);
        if (request == kLogRingSetFilter && text != nullptr) {
            m_filter = text;
            return OK;
        }
        if (request != kLogRingReadLine || text == nullptr) {
            return failWith(ENOTSUP);
        }
        if (m_lines.empty()) {
            return failWith(EWOULDBLOCK);
        }
        std::strcpy(text, m_lines.front().c_str());
        m_lines.pop_front();
        return OK;
    }

private:
    std::string m_filter;
    std::deque<std::string> m_lines;
};

}  // namespace

STATUS logRingIODevCreate(const char* name)
{
    return channelDeviceAdd(name, [](const char*, int) { return std::make_shared<LogRing>(); });
}

}  // namespace os
