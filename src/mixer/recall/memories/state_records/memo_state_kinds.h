// The records of the five bank objects whose store, recall or dissolve needs more than the plain record: the
// transition, the two wipes, the program/preset crosspoint bus, the keyers and the mask bus. Only the
// transition keeps something of its own; CMemoStateCdco::Make picks one by the object's address.
#pragma once

#include "mixer/recall/memories/state_records/memo_state_cdco.h"

#include <optional>
#include <span>

namespace mixer {

class CMixDescrNode;
template <typename Value>
class CMixDescrTrack16;
using CMixDescrTrackInt16 = CMixDescrTrack16<std::int16_t>;
struct _TVideoInputNumber;

// Where the special objects of a bank (cd 0 to 3) lie.
inline constexpr std::uint8_t kLastBankCd = 3;

// One of the four banks, without the half bank.
inline constexpr bool IsFullBankCd(std::uint8_t cd)
{
    return cd <= kLastBankCd;
}
inline constexpr std::uint8_t kCrosspointBusCo = 0x01;
inline constexpr std::uint8_t kMaskBusCo = 0x03;
inline constexpr std::uint8_t kTransitionCo = 0x08;
inline constexpr std::uint8_t kFirstWipeCo = 0x10;
inline constexpr std::uint8_t kFirstKeyCo = 0x20;
inline constexpr int kKeyers = 4;

// A bank output used as a source becomes black: a state copied from another bank must not select itself.
bool SetMEToBlack(_TVideoInputNumber& source);

class CMemoStateCdcoTransition : public CMemoStateCdco
{
public:
    using CMemoStateCdco::CMemoStateCdco;

    int Recall(std::uint8_t recallExtra, std::uint8_t drive, _TCmdDestObj target, const TMemo* memo,
               CRecallModifiers* modifiers, CSequence* sequence) override;
    int PrepareInterpolation(std::uint32_t tlid, std::uint32_t direction, std::uint8_t fromBuffer) override;
    void SwapPgmPst(std::uint8_t playing, std::uint8_t xptDisable) override;
    void FinishTransition(std::uint8_t done) override;
    bool InterpolateIdenticalState() const override { return true; }
    bool IsTransition() const override { return true; }
    // Whether forward play from a keyframe that holds the state `from` to one that holds `to` runs the
    // transition as a whole, as a forward preparation decides it with `from` on air. Both are state blocks of
    // `fromLength` and `toLength` bytes.
    bool RunsWhole(std::uint32_t tlid, const std::uint8_t* from, int fromLength, const std::uint8_t* to,
                   int toLength) const;
    // The amount of the whole transition that forward play shows on the keyframe that the next backward
    // preparation runs to, where the state buffer could tell it: a backward run and a cut backwards come to
    // rest on it, whatever the keyframe holds.
    void ReverseTargetAmount(std::optional<std::int32_t> amount) { m_reverseTarget = amount; }

private:
    struct TransiChanges;
    TransiChanges ChangingComponents(CMixDescrNode* head, std::uint32_t tlid, const std::uint8_t* live,
                                     const std::uint8_t* stored, bool reverse) const;
    void InterpolateTrack(CMixDescrTrackInt16& track, const TransiChanges& changes, bool reverse);
    void RunWholeTransition(CMixDescrTrackInt16& track, const TransiChanges& changes, bool reverse);
    std::int32_t FromWhereTheMixStands() const;
    void SwapBank(bool presetOn);

    // The whole-transition track that the last preparation ran, and whether it ran it in reverse. Only
    // compared, never followed: the track belongs to the sequence's description.
    const CMixDescrTrackInt16* m_wholeTrack = nullptr;
    bool m_wholeReverse = false;
    std::optional<std::int32_t> m_reverseTarget;
    // The same for the preparation that runs.
    std::optional<std::int32_t> m_runTarget;
};

class CMemoStateCdcoWipe : public CMemoStateCdco
{
public:
    using CMemoStateCdco::CMemoStateCdco;

    int Recall(std::uint8_t recallExtra, std::uint8_t drive, _TCmdDestObj target, const TMemo* memo,
               CRecallModifiers* modifiers, CSequence* sequence) override;
    int Dissolve(std::uint32_t tlid, const CSeqInterpolator* interpolator) override;
};

// The three kinds whose store for another bank also blackens the bank outputs among their sources.
class CMemoStateCdcoSources : public CMemoStateCdco
{
public:
    using CMemoStateCdco::CMemoStateCdco;

    int Store(_TCmdDestObj target, std::uint8_t retarget, std::uint8_t*& out, int& remaining,
              int& count) override;

protected:
    // The offsets of the sources in the object's state.
    virtual std::span<const int> SourceOffsets() const = 0;
};

class CMemoStateCdcoXPointMEBus : public CMemoStateCdcoSources
{
public:
    using CMemoStateCdcoSources::CMemoStateCdcoSources;

    int Recall(std::uint8_t recallExtra, std::uint8_t drive, _TCmdDestObj target, const TMemo* memo,
               CRecallModifiers* modifiers, CSequence* sequence) override;
    bool IsXPointMEBus() const override { return true; }

protected:
    std::span<const int> SourceOffsets() const override;
};

class CMemoStateCdcoKey : public CMemoStateCdcoSources
{
public:
    using CMemoStateCdcoSources::CMemoStateCdcoSources;

protected:
    std::span<const int> SourceOffsets() const override;
};

class CMemoStateCdcoMaskBus : public CMemoStateCdcoSources
{
public:
    using CMemoStateCdcoSources::CMemoStateCdcoSources;

protected:
    std::span<const int> SourceOffsets() const override;
};

}  // namespace mixer
