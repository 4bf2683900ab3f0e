/*
 * Copies a request's bytes once and points the message's command and data spans at that copy.
 */
#include "mixer/recall/edit_lists/editor/atl_edit_msg.h"

#include <algorithm>

namespace mixer {

TAtlEditMsg::TAtlEditMsg(const CVideoObjectMsg& msg, std::uint32_t senderAddress)
    : m_msg(msg), m_senderAddress(senderAddress)
{
    // The value keeps its place inside the wire form, when there is one.
    const bool inCommand = !msg.command.empty() && msg.data.data() >= msg.command.data() &&
                           msg.data.data() + msg.data.size() <= msg.command.data() + msg.command.size();
    const ByteSpan source = inCommand ? msg.command : msg.data;
    m_bytes.assign(source.begin(), source.end());
    // Taken after the assign, which may allocate; a later change to m_bytes could leave the spans
    // dangling.
    const ByteSpan copy(m_bytes);
    if (inCommand) {
        m_msg.command = copy;
        // The offset is measured in the old buffer: data 8 bytes into a 20-byte command stays at
        // 8.
        m_msg.data =
            copy.subspan(static_cast<std::size_t>(msg.data.data() - msg.command.data()), msg.data.size());
    } else {
        m_msg.command = {};
        m_msg.data = copy;
    }
    m_msg.msgFrame = {};
}

}  // namespace mixer
