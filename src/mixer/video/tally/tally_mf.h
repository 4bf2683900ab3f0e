// The tally calculator. For each tally object and colour it starts from the outputs that are declared to be
// on air and walks back through the video objects, which mark themselves (see tally_walk.h); the marks become
// the bit arrays that the tally objects send out. Red is on air, green is prepared, yellow comes with the
// next transition.
//
// It has a task of its own, which walks without the video-object lock: a change meanwhile asks for a new
// calculation, and the running one is dropped. Only the hand-over of the result takes the lock. Everything
// else is called with the lock held.
#pragma once

#include "mixer/base/containers/bit_array.h"
#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "mixer/core/objects/video_object_ifcs.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"

#include <vector>

namespace mixer {

class CAppSettings;
class CAuxCrosspoint;
class CTally;

using tTallyBitArray = TBitArray<BIT_ARRAY_SIZE_TALLY_BIT>;

template <typename T>
using ByTallyColour = std::array<T, kNumTallyColors>;

// What one tally object asks of the calculation. A seed that is not 0 declares its place to be on air.
struct TTallyIn
{
    using Seeds = std::array<std::uint8_t, kTallySeedCount>;

    std::uint8_t application = 0;
    ByTallyColour<bool> enable{};
    ByTallyColour<Seeds> tallyExtern{};  // from tally boxes and the panels' tally-in
    ByTallyColour<Seeds> tallyIntern{};  // from the panels' bitmaps
    ByTallyColour<Seeds> tallyIndex{};   // from the application
};

class CTallyMf : public CObject, public CTallySinkIfc, public Singleton<CTallyMf>
{
public:
    CTallyMf();
    ~CTallyMf() override;

    const char* GetName() const override { return "TALLYMF"; }
    bool OnShowState() override;

    // The body of the tally task.
    static void StartTallyTask() { GetInstance()->TallyTask(); }

    // True when the caller is to walk into its sources: the first time in a pass that an object is asked for
    // with this keyword, also where it has no place.
    bool SetTally(_TCmdDestObj object, std::uint8_t keyword);
    void ReportOnAir(_TCmdDestObj object, std::uint8_t keyword) override { SetTally(object, keyword); }

    // A place that is not included ends every walk. False when there is no such place.
    bool NodeInclude(_TCmdDestObj object, std::uint8_t keyword, bool include);
    int GetTallyObjIndex(_TCmdDestObj object, std::uint8_t keyword) const;

    // Null beyond the last tally object.
    TTallyIn* GetTallyInPtr(std::uint8_t tally);

    // Aux buses count from 1. A disabled one passes the tally that it is given from outside to no source.
    int DisableAuxBusTallyFromExtern(int aux, bool disable);
    // In the last pass.
    bool AuxBusIsOnAir(int aux) const;

private:
    struct Mark
    {
        void Seed()
        {
            onAir = true;
            walked = false;
        }

        bool included = true;
        bool onAir = false;
        bool walked = true;  // false: seeded, and no walk has come here yet
    };

    using Outputs = ByTallyColour<tTallyBitArray>;

    void DriveTally();
    void SysOptionsChanged();

    void TallyTask();
    void FindObjects();
    // These give false when a new trigger has made the result worthless.
    bool Calculate();
    bool CalculateTallyObject(int tally);
    void RunPass(int tally, int colour);
    void GetExternTally(const TTallyIn& tallyIn, int colour);
    void MakeTally(int colour);
    void MakeLookAheadTally();
    void MakeTallyExtension(int colour, int place);
    bool WalkWithoutPlace(_TCmdDestObj object, std::uint8_t keyword);
    void NoteRedBanks();
    void MakeMonTally(const TTallyIn& tallyIn, tTallyBitArray& out) const;
    void UpdateOutput(tTallyBitArray& out) const;
    void ReportBanksOnAir() const;
    void DispatchOutput();

    bool IsOnAir(_TCmdDestObj object, std::uint8_t keyword) const;
    bool IsOutputOnAir(int bank, std::uint8_t output) const;
    bool ApplicationRuns() const;

    const CAppSettings* m_pcAppSettings = nullptr;
    std::array<CTally*, kTallyObjectCount> m_pcTally{};
    std::array<const CAuxCrosspoint*, kAuxBusCount> m_auxBuses{};

    bool m_tallyOptAvailable = false;
    std::array<bool, kTallyBankCount> m_logMeAvailable{};
    std::array<bool, kAuxBusCount> m_extAuxDisabled{};

    std::array<TTallyIn, kTallyObjectCount> m_tallyIn{};
    std::array<Mark, NUMBER_OF_TALLY_OBJECTS> m_marks{};
    // The objects and keywords without a place that the running pass has walked through, by cd, co and
    // keyword as one word.
    std::vector<std::uint32_t> m_walkedWithoutPlace;
    std::array<bool, kTallyBankCount> m_bankIsRed{};  // left by a tally object's red pass for its yellow one
    std::array<Outputs, kTallyObjectCount> m_tallyOut{};
};

}  // namespace mixer
