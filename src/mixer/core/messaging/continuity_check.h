// Every sender numbers its multicast messages, so that receivers notice the ones they miss. This is the base
// of both ends; the show-state of any one of them lists them all. Used under the video-object lock.
#pragma once

#include "mixer/core/objects/object.h"

namespace mixer {

// The kinds of stream.
inline constexpr std::uint16_t kStreamFrameMulticast = 0x3501;
inline constexpr std::uint16_t kStreamPanelButtons = 0x3521;
inline constexpr std::uint16_t kStreamPanelMacros = 0x3522;

// What a check message does with its value.
enum class ECheckCommand : std::uint32_t
{
    Number = 0,
    SetStep = 1,
    SetAlwaysGap = 2,
    Remove = 3
};

class CContinuityCheck : public CObject
{
public:
    CContinuityCheck();
    ~CContinuityCheck() override;
    CContinuityCheck(const CContinuityCheck&) = delete;
    CContinuityCheck& operator=(const CContinuityCheck&) = delete;

    const char* GetName() const override { return "ContinuityCheck"; }
    bool OnShowState() override;
    virtual void ShowInfo() const;

protected:
    bool Traces() const { return m_debugLevel > 1 && Debugs(kDebugNumbers); }

private:
    static constexpr std::uint32_t kDebugNumbers = 0x10;
};

}  // namespace mixer
