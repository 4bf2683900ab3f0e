// Stands for one serial port of the frame: tells the panels which device session uses the port, and lets a
// panel end that session. The sessions themselves live in the device objects. Called under semMVideoObject.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/core/messaging/route.h"
#include "mixer/core/objects/video_object.h"

namespace mixer {

struct _TSerPort
{
    std::uint8_t enable = 0;
    std::array<std::uint8_t, 7> spare{};
};

struct _TEnvSerPort
{
    std::array<std::uint8_t, 8> spare{};
};

static_assert(sizeof(_TSerPort) == 8 && sizeof(_TEnvSerPort) == 8);

class CSerPort : public CVideoObject
{
public:
    CSerPort();

    using CVideoObject::Init;
    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    void ParseMessage(CVideoObjectMsg& msg) override;
    bool OnShowState() override { return true; }

private:
    static const KeywordTable<CSerPort> kwFuncSerPort;

    void KwNull(CVideoObjectMsg& msg);
    void KwSessionStatus(CVideoObjectMsg& msg);
    void KwEnable(CVideoObjectMsg& msg);
    void KwKill(CVideoObjectMsg& msg);

    void SessionStatusChanged(std::uint8_t port);
    void SendSessionStatus(Route route);
    void AnnounceEnvSettings(bool save);

    _TSerPort* m_state = nullptr;
    _TEnvSerPort* ptEnvSerPort = nullptr;
};

}  // namespace mixer
