// One request of the edit-list editor, kept until the editor's task serves it. It owns a copy of the
// message's bytes: the receive buffer that the request came in is refilled by the next datagram, long before
// a queue of requests is worked off.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/containers/static_node.h"
#include "mixer/core/messaging/video_object_msg.h"

#include <cstdint>
#include <vector>

namespace mixer {

class TAtlEditMsg : public CStaticNode
{
public:
    TAtlEditMsg(const CVideoObjectMsg& msg, std::uint32_t senderAddress);
    TAtlEditMsg(const TAtlEditMsg&) = delete;
    TAtlEditMsg& operator=(const TAtlEditMsg&) = delete;

    // Its spans point into the copy.
    const CVideoObjectMsg& Msg() const { return m_msg; }
    // Network order.
    std::uint32_t SenderAddress() const { return m_senderAddress; }

private:
    std::vector<std::uint8_t> m_bytes;
    CVideoObjectMsg m_msg;
    std::uint32_t m_senderAddress = 0;
};

}  // namespace mixer
