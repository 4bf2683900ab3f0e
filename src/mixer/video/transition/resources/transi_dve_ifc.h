// What a transition asks of an effect device, and the small records that the two exchange. The devices hand
// the interface out through GetInterface. Called under the video-object lock.
#pragma once

#include "mixer/video/buses/fx_stream.h"

#include <algorithm>
#include <array>

namespace mixer {

// One channel for each keyer of a bank.
inline constexpr int kDveChannels = 4;

// The effect group of each channel. Channels of one group move together.
class CEffectNumber
{
public:
    static constexpr std::uint8_t kNone = 0xFF;

    std::uint8_t GetEffectNumber(unsigned channel) const { return m_numbers[Bounded(channel)]; }
    void SetEffectNumber(unsigned channel, std::uint8_t number) { m_numbers[Bounded(channel)] = number; }

private:
    static unsigned Bounded(unsigned channel) { return std::min<unsigned>(channel, kDveChannels - 1); }

    std::array<std::uint8_t, kDveChannels> m_numbers{kNone, kNone, kNone, kNone};
};

// The place of each channel in the effect's own order, the front first.
class CChannelList
{
public:
    static constexpr std::uint8_t kNone = 0xFF;

    std::uint8_t GetSingleChannel(unsigned keyer) const
    {
        return keyer < kDveChannels ? m_order[keyer] : kNone;
    }
    void SetSingleChannel(unsigned keyer, std::uint8_t place)
    {
        if (keyer < kDveChannels) {
            m_order[keyer] = place;
        }
    }

private:
    std::array<std::uint8_t, kDveChannels> m_order{kNone, kNone, kNone, kNone};
};

struct CTallyStatus
{
    bool GetTallyCalculation(unsigned channel) const
    {
        return changed[std::min<unsigned>(channel, kDveChannels - 1)];
    }

    std::array<bool, kDveChannels> changed{};  // has appeared or vanished in this field
    std::array<bool, kDveChannels> visible{};
};

class CTransiDveIfc
{
public:
    // Of a transform-engine master or a RAM recorder channel.
    static constexpr int kInterfaceId = 2012813;
    // Of DVx channel 1; the others follow.
    static constexpr int kDvxInterfaceId = 2021901;

    virtual ~CTransiDveIfc() = default;

    virtual void SetDveLoop(std::uint8_t loop) = 0;
    virtual void SetDveInput(FxStreams streams) = 0;
    // 0 to 32767, for the whole device or for one channel.
    virtual void SetTransitionAmount(std::uint16_t amount) = 0;
    virtual void SetTransitionAmount(std::uint16_t amount, std::uint8_t channel) = 0;
    virtual std::uint8_t GetDelay() const = 0;
    // One bit for each channel that the effect uses.
    virtual std::uint16_t GetGroupArchitecture() const = 0;
    virtual bool GetGroupArchitecture(CEffectNumber* numbers) const = 0;
    virtual _TVideoInputNumber GetDveVideoOutput() const = 0;
    virtual _TVideoInputNumber GetDveKeyOutput() const = 0;
    virtual bool IsVisible(std::uint8_t channel) const = 0;
};

// What a transition, and an input that carries a return, ask of an external DVE, which is otherwise driven by
// keywords.
class CExtDveReturnIfc
{
public:
    virtual std::uint8_t GetDelay() const = 0;
    virtual std::uint8_t GetKeyInput() const = 0;
    virtual std::uint8_t GetVidInput() const = 0;

protected:
    ~CExtDveReturnIfc() = default;
};

}  // namespace mixer
