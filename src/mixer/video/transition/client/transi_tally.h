// Decides which components of a bank reach one of its outputs at this moment, and passes the tally walk on to
// the objects behind them. It only reads. The tally task calls it; as that makes no platform call on the way,
// the parameter block cannot change under a walk.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/video/transition/state/transi_core_param.h"

namespace mixer {

// The keywords under which the tally walk arrives at a transition object.
namespace TransiTallyOutput {
enum Number : std::uint8_t
{
    Program = 0,
    Clean = 1,
    Preview = 2,
    ProgramPicture = 3,  // the program output is not black; asked for, another name of the clean output
    ExtKey1 = 4,
    ExtKey2 = 5,
    ExtKey3 = 6,
    CleanLookAhead = 10,
};
}  // namespace TransiTallyOutput

class CTransiTally : public CObject
{
public:
    bool Init(_TCmdDestObj cmdDest, CTransiCoreParam* param);
    bool InitMeMisc();

    void MakeTally(int kind, std::uint8_t function);

private:
    enum class View
    {
        OnAir,
        LookAhead,  // after the next transition
    };

    // One step of the walk: a component and the object behind it.
    struct Feed
    {
        int comp = 0;
        std::uint8_t co = 0;
        std::uint8_t keyword = 0;
    };

    static Feed BackgroundFeed(int comp);
    static Feed KeyerFeed(int comp);

    bool IsBlack() const;
    bool HasKeyer(int comp) const;
    bool IsHeldByPreview(int comp) const;
    Amount OnAirAmount(int comp) const;
    std::uint8_t OnAirDir(int comp) const;
    Amount LookAheadAmount(int comp) const;
    std::uint8_t LookAheadDir(int comp) const;
    bool UsesSpecialBus(int bus) const;

    void MakeTallyPreview(int kind);
    void MakeTallyExtKey(int kind, int comp);
    void SetTallyClean(int kind, EMeOutput output, std::uint8_t function);
    void SetTallyCleanLookAhead(int kind, EMeOutput output, std::uint8_t function);
    void MakeTallyPgm(int kind);
    void MakeTallyPgmBackground(int kind, int comp, bool showsVia);
    void MakeTallyLookAhead(int kind);
    void MakeTallyCleanfeed(int kind, int layers);
    void MakeTallyCleanfeedLookAhead(int kind, int layers);
    void MakeTallyForComponent(int kind, const Feed& feed, View view, bool alsoOnTheWay);
    bool MakeTallyCompOnTheWay(int kind, const Feed& feed, Amount amount);
    bool MakeTallyForVov(int comp) const;
    void Walk(int kind, std::uint8_t co, std::uint8_t keyword) const;

    _TCmdDestObj m_cmdDest;
    CTransiCoreParam* m_pcTransiCoreParam = nullptr;
    CMeMisc* m_pcMeMisc = nullptr;
    CTransiDveIfc* m_pcVovIfc = nullptr;
};

}  // namespace mixer
