/*
 * Ties the options of the two dialects to the protocol objects that own the handlers: a reply
 * passes through the common handler first and then goes out by the owner's MsgToHost.
 */
#include "plugins/video_server/option_handlers.h"

#include "plugins/video_server/odetics.h"

namespace vsrv {
namespace {

// Each option number is a bit position: options 0 and 1 give 0x003, and option 8 makes it 0x103
// for COdeticsOptionHandler.
constexpr std::uint32_t kCommonOptions = 1U << kOptionCueUp | 1U << kOptionHideStill;

constexpr TProtocolOptionInfo kOdeticsNames[] = {
    {kOptionCueUp, "Clip select\tmode1 (cue up)\tdefault (in preset)"},
    {kOptionShowDuration, "Show duration\tsupported\tnot supported"},
};

constexpr TProtocolOptionInfo kAmpNames[] = {
    {kOptionHideStill, "Variable speed\tm-series\tdefault"},
};

}  // namespace

COdeticsOptionHandler::COdeticsOptionHandler(COdetics& owner)
    : CProtocolOptionsHandler(
          {.supported = kCommonOptions | 1U << kOptionShowDuration, .names = kOdeticsNames}),
      m_owner(owner)
{
}

void COdeticsOptionHandler::OnOptionChanged()
{
    m_owner.OdeticsOptionChanged();
}

void COdeticsOptionHandler::SendToHost(ByteSpan reply)
{
    CProtocolOptionsHandler::SendToHost(reply);
    m_owner.MsgToHost(reply);
}

CAmpOptionHandler::CAmpOptionHandler(COdecticsBase& owner)
    : CProtocolOptionsHandler({.supported = kCommonOptions, .names = kAmpNames}), m_owner(owner)
{
}

void CAmpOptionHandler::SendToHost(ByteSpan reply)
{
    CProtocolOptionsHandler::SendToHost(reply);
    m_owner.MsgToHost(reply);
}

}  // namespace vsrv
