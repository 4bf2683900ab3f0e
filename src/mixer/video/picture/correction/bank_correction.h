// What the two correction objects of a bank share: a record for each of eight buses, keywords whose value
// follows a bus number, and the way to the owners of those buses. The objects write no register: they ask the
// owner to drive, because only it knows the source on the bus. Runs under the video-object lock.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/video/picture/correction/correction_buses.h"

#include <optional>

namespace mixer {

class CCrossbar;
class CKeyBase;
class CSpecBus;

class CBankCorrection : public CVideoObject
{
public:
    void DriveState() override;

protected:
    enum class Stage
    {
        ProcAmp,
        Rgb
    };

    // The frame of a keyword that has one value for each bus.
    struct BusSteps
    {
        // For a set with a known bus; none for a value that is only read. False when the value did not
        // arrive, which ends the handler.
        FunctionRef<bool(int bus, const CVideoObjectMsg& value)> set;
        std::initializer_list<Keyword> marks;  // by any set, whatever its bus
        FunctionRef<int(int bus)> check;
        FunctionRef<ByteSpan(int bus)> answer;
        bool drives = true;
    };

    explicit CBankCorrection(Stage stage) : m_stage(stage) {}

    void GetVideoObjectPtr();
    void DriveBus(EColCorrBus bus);

    void HandleBuses(CVideoObjectMsg& msg, const BusSteps& steps);
    // A reset: `reset` runs for the message's bus or for all, then `done` once.
    void HandleReset(CVideoObjectMsg& msg, FunctionRef<void(int bus)> reset,
                     FunctionRef<void(EColCorrBus bus)> done);

private:
    bool DriveOwner(EColCorrBus bus);

    Stage m_stage = Stage::ProcAmp;
    CCrossbar* m_pcCrossbar = nullptr;
    std::array<CKeyBase*, corrBusTab.size()> m_pcKey{};
    CSpecBus* m_pcSpecBus = nullptr;
    CSpecBus* m_pcSpecBus2 = nullptr;
};

}  // namespace mixer
