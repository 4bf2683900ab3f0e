// Bank coupling: a bank can follow another, so that sources and transitions selected on the one are repeated
// on the other, also along a chain. This is the base of every object whose keywords are followed, and of the
// objects that configure the coupling. All instances share the tables. Used under the video-object lock.
#pragma once

#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/video/bank/bank_values.h"

#include <array>

namespace mixer {

struct TMeCouple;

class CMeCoupleBase
{
public:
    virtual ~CMeCoupleBase() = default;

    virtual EHalfMeCouple GetHalfMeCoupleMode() const { return HALF_ME_NONE; }
    virtual std::uint8_t GetHalfMeCoupledTo() const { return kNoBank; }

    // Called after the keyword's handler. 0 when the message is not one that banks follow. A message that a
    // CCommandDelay has held was forwarded when it arrived, and is not forwarded again.
    static int DoMeCouple(CVideoObjectMsg& msg);

    static void ShowMeCouple();

protected:
    // A bank without a record takes no part. False for a number that is no bank.
    static bool SetCoupleData(std::uint8_t bank, TMeCouple* record);
    static void SetOptionMeCouple(bool on) { m_optMeCoupleAvailable = on; }
    static void SetMeCoupleAppNo(std::uint8_t bank, std::uint8_t application);
    static void SetMeCoupleKeyEnable(std::uint8_t bank, bool on);
    static void SetMeCoupleTransEnable(std::uint8_t bank, bool on);
    static void ForgetCoupleData(std::uint8_t bank);

    // Walks the chain that starts at `bank`. False when its link has been refused and `previous` put back; a
    // bad link further on is cut instead.
    bool CheckMeCoupleTo(std::uint8_t bank, std::uint8_t previous) const;

private:
    template <typename T>
    using PerBank = std::array<T, CD_HALF_ME + 1>;

    static void DoMeCoupleForModule(const CVideoObjectMsg& msg, PerBank<bool>& coupleDone);
    static bool Follows(std::uint8_t bank, const CVideoObjectMsg& msg);
    static void DriveCoupleModule(CVideoObjectMsg msg);
    static std::uint8_t SubstSource(std::uint8_t bank, const CVideoObjectMsg& msg);
    bool CollidesWithHalfBank(std::uint8_t follower, std::uint8_t leader) const;

    static inline PerBank<TMeCouple*> m_pMeCouple{};
    static inline PerBank<std::uint8_t> m_appNo{};
    static inline PerBank<bool> m_meCoupleKeyEnable{};
    static inline PerBank<bool> m_meCoupleTransEnable{};
    static inline bool m_optMeCoupleAvailable = false;
};

}  // namespace mixer
