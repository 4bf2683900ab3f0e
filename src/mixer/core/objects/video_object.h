// The base of every switcher object. Through its hooks start-up, the settings files, the memories and the
// tally treat all objects alike; a class overrides the ones it needs. It also checks and repairs stored state
// without knowing its layout, by asking the object's own keyword handlers. Called under the video-object
// lock, or by start-up before the tasks run.
#pragma once

#include "mixer/core/objects/message_target.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/core/objects/video_object_ifcs.h"

#include <array>
#include <cstdio>
#include <span>
#include <utility>

namespace mixer {

class CBusMaster;
class CKWParam;
class CTLDataID;
class CVideoObjectInterpolator;
class CVideoState;
class CVtrIfc;
enum class eTLBindDataType : int;

inline constexpr std::uint8_t TALLY_PROGRAM_KW = 1;
inline constexpr std::uint8_t TALLY_PRESET_KW = 2;

// Not 0: a change of a whole object reaches the panels as one keyword 0, not keyword by keyword.
extern int global_fastFeedback;

// How a bad stored value is reported: 0 not at all, 1 on the console, 2 in the error log.
extern int global_LogDetailedCheckResults;

// What the check of a stored block found.
enum EBlockCheck : int
{
    BLOCK_INVALID = 0x01,
    BLOCK_INITIALISED = 0x02,
    BLOCK_SHORT = 0x04,    // stored by an older layout; the rest was filled
    BLOCK_CHANGED = 0x10,  // the check has corrected the stored bytes
};

class CVideoObject : public CMessageTarget
{
public:
    using ECheckTypeVideoObject = Setting;
    using Block = std::span<std::uint8_t>;
    // Each class that can save a part of itself numbers its own parts.
    enum EPartOfVideoObject : int
    {
    };

    // As a fill byte: what a short block lacks keeps its current value.
    static constexpr int kNoFill = -1;

    CVideoObject();

    int GetStatus() override;
    bool SetName(const char* name) override;
    const char* GetName() const override { return m_name.data(); }
    // Final: lookups take this answer for a cast.
    int GetRuntimeType() const final { return RT_VIDEO_OBJECT; }
    virtual const char* GetKeywordName(int /*keyword*/) const { return ""; }
    virtual void* GetInterface(int /*number*/) { return nullptr; }

    // Start-up, in this order.
    using CMessageTarget::Init;
    virtual bool Init(_TCmdDestObj cdCo, CVideoState* state) = 0;
    virtual void InitEnvironmentSettings() {}
    virtual void InitApplicationSettings() {}
    virtual void InitVideoHardwareDrivers();
    virtual bool CheckStateDataConsistence(bool /*correct*/) { return true; }
    virtual void DriveEnvirAndAppli() {}
    // A whole area put in place while the frame runs takes this in the place of the start's drive above; an
    // object whose start drive does more than announce and drive its settings keeps that to the start.
    virtual void SettleEnvirAndAppli() { DriveEnvirAndAppli(); }
    virtual void DriveState();

    virtual int InitDataStructures(CVideoState& /*state*/) { return 0; }
    virtual int InitHardware() { return 0; }
    virtual CDriverInitIfc* GetVideoHardwareDriver(int /*index*/) const { return nullptr; }
    // True for state that must not come back after a restart.
    virtual bool VolatileState() { return false; }

    // 1 good or repaired, 0 reset to the defaults or inconsistent, -1 no keyword of that type has a check.
    int CheckStateData(Setting type);
    // The percentage of bad keywords, or -1.
    int CheckStateDataRange(Setting type);
    void SetStateDataToDefault(Setting type);

    // Settings and application files.
    virtual int SaveEnvironmentSettings(FILE* /*file*/) { return 0; }
    virtual void SetFeedbacksForKeywordType(Setting type);
    virtual bool ApplicationFilesArchived() { return true; }
    virtual int SaveApplicationFiles(std::uint8_t /*application*/, const char* /*server*/,
                                     const char* /*path*/)
    {
        return 0;
    }
    virtual int LoadApplicationFiles(std::uint8_t /*application*/, const char* /*server*/,
                                     const char* /*path*/, bool /*check*/, bool /*correct*/)
    {
        return 0;
    }
    virtual int GetApplicationFilesTitle(std::span<char> /*title*/, std::uint8_t /*application*/) const
    {
        return 0;
    }

    // The state as a block, for memories and for copies between objects. Saves and recalls return the bytes
    // used, checks the EBlockCheck bits. SaveBlock, RecallBlock and CheckBlock below do the common work.
    virtual int SaveExtra(Block /*dst*/) { return 0; }
    virtual int RecallExtra(ByteSpan /*src*/, std::uint16_t /*options*/) { return 0; }
    virtual int RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj /*from*/)
    {
        return RecallExtra(src, options);
    }
    virtual int CheckExtra(Block /*stored*/, bool /*init*/) { return 0; }
    // Checks the operational keywords against whatever the state pointer points at.
    virtual int CheckExtraKeywords(bool init);
    virtual int SavePartOfObject(EPartOfVideoObject /*part*/, std::uint8_t /*index*/, Block /*dst*/)
    {
        return 0;
    }
    virtual int RecallPartOfObject(EPartOfVideoObject /*part*/, std::uint8_t /*index*/, ByteSpan /*src*/)
    {
        return 0;
    }

    virtual int PrepareInterpolation(CVideoObjectInterpolator* /*interpolator*/) { return 0; }
    virtual void StartInterpolation(std::uint16_t /*options*/) {}
    virtual void EndInterpolation() {}
    // A field of a memory's dissolve has moved values of `state`, each on a track of its own: the live block
    // when `live` is set, else the memory's copy of it, which follows the live one. An object whose values
    // are tied to each other puts them back in step here, before it is told of any of them.
    virtual void TieInterpolated(Block /*state*/, bool /*live*/) {}

    // Objects that own source buses.
    virtual CBusMaster* GetBusMaster() { return nullptr; }
    // Tells the owner of a bus that the object at `source` has been recalled.
    virtual void RecallExtraNotify(_TCmdDestObj /*source*/) {}
    virtual bool Recalled(std::uint8_t /*bus*/) const { return false; }
    virtual _TVideoInputNumber GetActiveFillSource() const { return {}; }
    virtual int AssignAuxBus(_TCmdDestObj /*user*/, std::uint8_t /*keyword*/, bool /*assign*/, bool /*warn*/)
    {
        return 0;
    }
    // Tells the user of a delegated aux bus that another has taken it over.
    virtual int DeAssignAuxBus(_TCmdDestObj /*user*/, std::uint8_t /*keyword*/) { return 0; }
    static std::uint8_t GetRealInputFromVirtualInput(std::uint8_t input);

    // The object feeds an output that is on air. One that selects sources passes the call on to them.
    virtual void MakeTally(int colour, std::uint8_t keyword);
    static void SetTallySink(CTallySinkIfc* tally) { s_tallySink = tally; }

    // Outside devices.
    virtual void TransControl(std::int16_t /*position*/) {}
    virtual CVtrIfc* GetVtrInterface() { return nullptr; }

    // The parameters that a timeline can bind.
    virtual void* getBuffer() { return nullptr; }
    virtual std::int16_t getBindingCount() { return m_bindingCount; }
    virtual int getFirstBinding(CTLDataID&, eTLBindDataType&, CKWParam*&) { return 0; }
    virtual int getNextBinding(CTLDataID&, eTLBindDataType&, std::int16_t, CKWParam*&, CKWParam*&)
    {
        return 0;
    }
    virtual int getBindIndexForFileLoad(std::int16_t /*index*/) { return 0; }

    // Drops what is due for the panels; outside subscribers keep theirs.
    void ResetAllMulticastFeedbackBits() { m_feedbackBits.ResetAllBitsCoupleIgnored(); }

protected:
    // Keyword 0: answers the whole state (its size in 32 bits, then the bytes) or announces that it changed.
    void KwNull(CVideoObjectMsg& msg, ByteSpan state);
    // For classes whose keyword 0 can be set: copies what the message carries in that same form, as far as it
    // fits, and returns the number of bytes. The image comes from outside, so every value in it then passes
    // its keyword's check, and one that fails goes back to its default: the next start would otherwise find
    // it and clear the whole object.
    std::size_t TakeStateImage(const CVideoObjectMsg& msg, Block state);
    // Makes the feedback of the whole object due.
    void AnnounceWholeState();

    static int SaveBlock(Block dst, ByteSpan state);
    int RecallBlock(ByteSpan src, Block state, int fill);

    // Checks and corrects a stored block by pointing the object's state pointer at a copy of it for the
    // while.
    template <typename State>
    int CheckBlock(Block stored, State*& state, bool init, int fill)
    {
        State copy = *state;
        const Block work = WritableBytesOf(copy);
        CopyBlock(stored, work, fill);
        State* const live = std::exchange(state, &copy);
        const int findings = CheckExtraKeywords(init);
        state = live;
        return FinishBlockCheck(stored, work, findings);
    }

    std::int16_t m_bindingCount = 0;

private:
    static std::size_t CopyBlock(ByteSpan src, Block dst, int fill);
    int FinishBlockCheck(Block stored, ByteSpan checked, int findings) const;
    void ReportBadKeyword(const CVideoObjectMsg& msg, Setting type) const;

    static inline CTallySinkIfc* s_tallySink = nullptr;

    std::array<char, 16> m_name{};
};

}  // namespace mixer
