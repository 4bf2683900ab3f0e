// The options of the two dialects. Each handler lives inside the protocol object that it serves.
#pragma once

#include "plugins/common/protocol_options_handler.h"

namespace vsrv {

class COdecticsBase;
class COdetics;

// A clip is selected with a cue-up command instead of presets.
constexpr std::uint8_t kOptionCueUp = 0;
// For servers that show "stop" while they vary speed, step or cue: that status is not reported.
constexpr std::uint8_t kOptionHideStill = 1;
constexpr std::uint8_t kOptionShowDuration = 8;

class COdeticsOptionHandler : public plugins::CProtocolOptionsHandler
{
public:
    explicit COdeticsOptionHandler(COdetics& owner);

private:
    void OnOptionChanged() override;
    void SendToHost(rse::ByteSpan reply) override;

    COdetics& m_owner;
};

class CAmpOptionHandler : public plugins::CProtocolOptionsHandler
{
public:
    explicit CAmpOptionHandler(COdecticsBase& owner);

private:
    void SendToHost(rse::ByteSpan reply) override;

    COdecticsBase& m_owner;
};

}  // namespace vsrv
