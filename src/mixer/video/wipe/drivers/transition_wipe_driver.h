// Turns a bank's transition amount into the three clip-and-gain units of its wipe generator: two for the
// edges of the border, one for the colour wash. In a mix the first two put out fixed levels instead.
// The bank control drives it, and the bank's two complex wipes tell it their pattern and rotation; all under
// the video-object lock.
#pragma once

#include "mixer/base/le.h"
#include "mixer/core/objects/cmd_dest_obj.h"

#include <array>
#include <cstdint>
#include <memory>

namespace mixer {

class CComplexWipeVoDriver;
class CTransitionWipe;

// Where the parameters lie in the transition's state. The record must last as long as it is driven.
struct TTransitionWipe
{
    const std::uint8_t* borderOn = nullptr;
    const Le<std::int16_t>* borderWidth = nullptr;
    const Le<std::int16_t>* borderSymmetry = nullptr;
    const std::uint8_t* direction = nullptr;         // 0 forward
    const std::uint8_t* transitionSource = nullptr;  // 16 and 17 the bank's wipes, 5 the fixed source
    const Le<std::int16_t>* transitionSoftness = nullptr;
    const std::uint8_t* transitionSoftnessOn = nullptr;
    const Le<std::int16_t>* washSoftness = nullptr;
    const Le<std::int16_t>* washPosAbs = nullptr;
    const Le<std::int16_t>* washPosRel = nullptr;  // for a wash that follows the edge
    const std::uint8_t* washSource = nullptr;
};

class CTransitionWipeDriver
{
public:
    static constexpr int eMaxInstanceCount = kBankCount;
    static constexpr int kFullAmount = 1024;

    // The driver of the bank `cdco.cd`; null for no bank. It keeps the first record that it is given, and
    // drives nothing until it has one.
    static CTransitionWipeDriver* GetInstance(_TCmdDestObj cdco, const TTransitionWipe* state = nullptr);
    static void DeleteInstances();

    ~CTransitionWipeDriver();

    void RegisterComplexWipe(int index, CComplexWipeVoDriver* drv);
    // The wipe that the transition has selected, or null.
    CComplexWipeVoDriver* GetComplexWipeDrv() const;

    void SetWipeTransitionMode(bool wipe) { m_wipeTransitionMode = wipe; }
    // Both from 0 to kFullAmount. The second is the preview's level in a mix.
    void DriveTransitionAmount(int amount, int secondAmount);
    // The same with the amounts as they were.
    void DrvTransitionAmount();

    // A parameter reaches the registers with the next amount. These only take note of the sources.
    void DriveAll();
    void DriveBorderOn() { DriveAll(); }
    void DriveBorderSymmetry() { DriveAll(); }
    void DriveBorderWidth() {}
    void DriveDirection() { DriveAll(); }
    void DriveWashSoftnes() { DriveAll(); }
    void DriveWashSource() { DriveAll(); }
    void DriveWashPosAbs() { DriveAll(); }
    void DriveWashPosRel() { DriveAll(); }
    void DriveTransitionSource() { DriveAll(); }
    void DriveTransitionSoftness() { DriveAll(); }
    void DriveTransitionSoftnessOn() { DriveAll(); }

    // From 0 to 1.
    float GetTransitionAmount() const { return static_cast<float>(m_amount) / kFullAmount; }
    bool IsTransitionForwardDirection() const;

    // The clip value of the edge. It travels in a straight line between two limits, which lie just far enough
    // outside the pattern's values for edge, softness and border to be off the picture. `rotation` in turns.
    static int LimitToLimitCalcs(bool fixedSource, bool rotationOn, int pattern, float amount, float softness,
                                 int borderWidth, float rotation, bool forward);

private:
    struct Edge;

    explicit CTransitionWipeDriver(std::uint8_t bank);

    Edge ReadEdge() const;
    int FollowPattern(const Edge& edge);
    void SetMixLevels();
    void SetEdges(const Edge& edge, int clip);
    void SetWash(const Edge& edge, int clip);

    static std::array<std::unique_ptr<CTransitionWipeDriver>, eMaxInstanceCount> m_pInstance;

    int m_amount = 0;
    int m_secondAmount = 0;
    bool m_wipeTransitionMode = false;
    const TTransitionWipe* m_pTransitionWipeState = nullptr;
    std::unique_ptr<CTransitionWipe> m_pTransitionWipe;
    std::array<CComplexWipeVoDriver*, 2> m_pComplexWipeDrv{};
};

}  // namespace mixer
