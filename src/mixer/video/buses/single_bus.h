// The base of the objects that own exactly one bus. It holds a selection back for the dominant field, notes
// whether the running memory recall has restored the bus, and passes tally on to the source.
// Used under the video-object lock.
#pragma once

#include "mixer/core/events/events.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/video/sources/bus_master.h"

namespace mixer {

struct TAppSet;

class CSingleBus : public CVideoObject, public CBusMaster
{
public:
    CBusMaster* GetBusMaster() override { return this; }
    bool Recalled(std::uint8_t /*bus*/) const override { return m_recalled; }
    void RecallExtraNotify(_TCmdDestObj /*memory*/) override { m_recalled = true; }
    // Only a memory marks the bus as recalled: a state file or a bank's copy is no recall that ends.
    int RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj memory) override;
    void MakeTally(int colour, std::uint8_t keyword) override;

protected:
    // Takes the address and starts listening; the first step of Init.
    void InitBus(_TCmdDestObj cdCo);

    // The settings of this object's application have changed.
    virtual void TakeAppSettings(TAppSet& settings);
    virtual void EvMemoRecallListener(RecallPhase phase);

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;

    // True for a set that ends its handler for now: its value is too short, or it waits for its field.
    bool IsHeldBack(const CVideoObjectMsg& msg, std::size_t valueSize);

    // The source keyword of a bus within a bank, `bus` being its number there. The bank takes neither its own
    // output nor one that would close a loop of re-entries.
    void HandleBankSource(CVideoObjectMsg& msg, _TVideoInputNumber& source, int bus, Step drive);
    // Recalls the state of such a bus, of which `source` is a part.
    int RecallBankBus(ByteSpan src, Block state, _TVideoInputNumber& source);

    CCommandDelay m_commandDelay{this};

private:
    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
};

// Whether an announcement of application settings is for this object.
bool ConcernsObject(const CVideoObject& object, std::uint16_t application, _TCmdDestObj meant);

}  // namespace mixer
