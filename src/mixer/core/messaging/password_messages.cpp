/*
 * Recognises password messages by address and keyword, and zeroes their values in a copy of a run
 * that keeps its length and message boundaries.
 */
#include "mixer/core/messaging/password_messages.h"

#include "mixer/core/messaging/video_object_msg.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr _TCmdDestObj kSystemObject{Cd::System, 0x01};
constexpr std::uint8_t kLoginUser = 16;
constexpr std::uint8_t kInstallUser = 19;
constexpr std::uint8_t kChangePassword = 21;

constexpr std::size_t kShortestMessage = 4;

}  // namespace

bool CarriesPassword(const CVideoObjectMsg& msg)
{
    return msg.tCdCo == kSystemObject &&
           (msg.Is(kLoginUser) || msg.Is(kInstallUser) || msg.Is(kChangePassword));
}

std::vector<std::uint8_t> WithoutPasswords(ByteSpan run)
{
    std::vector<std::uint8_t> copy(run.begin(), run.end());
    CVideoObjectMsg msg;
    for (std::span rest(copy); !rest.empty(); rest = rest.subspan(msg.command.size())) {
        const CVideoObjectMsg::Decoded decoded = msg.Decode(rest);
        if (decoded == CVideoObjectMsg::Decoded::Cut) {
            // A cut message is not tested for its keyword, so whatever it is, all behind its first
            // four bytes is zeroed. A rest of three bytes stays as it is.
            std::ranges::fill(rest.subspan(std::min(rest.size(), kShortestMessage)), 0);
            break;
        }
        if (decoded == CVideoObjectMsg::Decoded::Message && CarriesPassword(msg)) {
            std::ranges::fill(rest.first(msg.command.size()).last(msg.data.size()), 0);
        }
    }
    return copy;
}

}  // namespace mixer
