// The run state of a timeline level: whether it follows the master's time (slave) or runs on its own clock
// (independent), whether it stands, plays forwards or backwards or evaluates one field, and where its time
// lies against the effect's start and end. Every event is a transition of one fixed table; a transition the
// table does not allow leads to the error state, which later transitions leave again. The level reads and
// changes it under its own mutex.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

namespace mixer {

class CTLRunState
{
public:
    enum eTLTrans : std::uint32_t
    {
        // Position results of the keyframe line.
        kTLTrEmpty = 0,
        kTLTrBeforeStart = 1,
        kTLTrAtStart = 2,
        kTLTrInside = 3,
        kTLTrAtEnd = 4,
        kTLTrAfterEnd = 5,
        // Events of the level.
        kTLTrSlave = 6,
        kTLTrIndep = 7,
        kTLTrEdit = 8,
        kTLTrRecall = 9,
        kTLTrCue = 10,
        kTLTrPlay = 11,
        kTLTrStop = 12,
        kTLTrReverse = 13,
        kTLTrLocate = 14,
        kTLTrRecallPlay = 15,
    };
    static constexpr int kTransitionCount = 16;

    enum eTLState : std::uint32_t
    {
        kTLStInit = 0,
        kTLStError = 1,
        kTLStEdited = 2,
        kTLStSlaveStopBeforeStart = 3,
        kTLStSlaveStopAtStart = 4,
        kTLStSlaveStopInside = 5,
        kTLStSlaveStopAtEnd = 6,
        kTLStSlaveStopAfterEnd = 7,
        kTLStIndepStopBeforeStart = 8,
        kTLStIndepStopAtStart = 9,
        kTLStIndepStopInside = 10,
        kTLStIndepStopAtEnd = 11,
        kTLStIndepStopAfterEnd = 12,
        kTLStSlaveOnce = 13,
        kTLStSlavePlayBeforeStart = 14,
        kTLStSlavePlayAtStart = 15,
        kTLStSlavePlayInside = 16,
        kTLStSlavePlayAtEnd = 17,
        kTLStSlavePlayAfterEnd = 18,
        kTLStSlaveRevBeforeStart = 19,
        kTLStSlaveRevAtStart = 20,
        kTLStSlaveRevInside = 21,
        kTLStSlaveRevAtEnd = 22,
        kTLStSlaveRevAfterEnd = 23,
        kTLStIndepOnce = 24,
        kTLStIndepPlayBeforeStart = 25,
        kTLStIndepPlayAtStart = 26,
        kTLStIndepPlayInside = 27,
        kTLStIndepPlayAtEnd = 28,
        kTLStIndepPlayAfterEnd = 29,
        kTLStIndepRevBeforeStart = 30,
        kTLStIndepRevAtStart = 31,
        kTLStIndepRevInside = 32,
        kTLStIndepRevAtEnd = 33,
        kTLStIndepRevAfterEnd = 34,
    };
    static constexpr int kStateCount = 35;

    // The successor of state s under transition t is m_transTable[s * 16 + t].
    static const std::array<std::uint32_t, kStateCount * kTransitionCount> m_transTable;
    // The VTR-style transport status that a channel reports for each state.
    static const std::array<std::uint16_t, kStateCount> m_vtrLookUp;

    // A transition outside the table leads to the error state.
    void changeState(eTLTrans transition);
    void setError() { mState = kTLStError; }
    std::uint32_t getVal() const { return mState; }

    bool isErrorState() const { return mState == kTLStError; }
    bool isIndepRunning() const
    {
        return mState >= kTLStIndepPlayBeforeStart && mState <= kTLStIndepPlayAtEnd;
    }
    bool isIndepRevrunning() const
    {
        return mState >= kTLStIndepRevAtStart && mState <= kTLStIndepRevAfterEnd;
    }
    bool isSlaveRunning() const
    {
        return mState >= kTLStSlavePlayBeforeStart && mState <= kTLStSlavePlayAtEnd;
    }
    bool isSlaveRevrunning() const
    {
        return mState >= kTLStSlaveRevAtStart && mState <= kTLStSlaveRevAfterEnd;
    }
    bool isRunning() const
    {
        return isIndepRunning() || isIndepRevrunning() || isSlaveRunning() || isSlaveRevrunning();
    }
    bool isSlaved() const
    {
        return (mState >= kTLStSlaveStopBeforeStart && mState <= kTLStSlaveStopAfterEnd) ||
               (mState >= kTLStSlaveOnce && mState <= kTLStSlaveRevAfterEnd);
    }
    bool isInterpOnce() const { return mState == kTLStSlaveOnce || mState == kTLStIndepOnce; }
    bool doInterp() const { return isRunning() || isInterpOnce(); }
    std::uint16_t vtrStatus() const { return m_vtrLookUp[mState]; }

    bool operator==(const CTLRunState&) const = default;

private:
    std::uint32_t mState = kTLStInit;
};

std::ostream& operator<<(std::ostream& stream, const CTLRunState& state);

}  // namespace mixer
