// Turns the feedback bits that handlers have set into messages for the panel group: once a tick it lets every
// object, in the order of the database, answer its due keywords. A large change is spread over several ticks,
// so that it does not flood the panels.
#pragma once

#include "mixer/core/objects/object.h"

namespace mixer {

class CDataBase;
class CMessageTarget;

// Shell variables: the datagrams after which the demon pauses for a tick, and whether each pause prints "
// FD".
extern int g_maxNumSendPerTick;
extern int g_printExtraFbFieldDelays;

// The timelines object works out its feedback bits only when they are about to be read.
class CFeedbackPreparerIfc
{
public:
    virtual void prepareFeedback() = 0;

protected:
    ~CFeedbackPreparerIfc() = default;
};

class CFeedbackDemon : public CObject
{
public:
    CFeedbackDemon();

    // Unlike the other tool objects, 1 when in order.
    int GetStatus() override { return m_pcDataBase != nullptr ? 1 : 0; }

    // One cycle. Called with the video-object lock held once; between answers it may give the lock away.
    void MakeFeedbacks();

private:
    void AnswerDueKeywords(CMessageTarget& target) const;
    void PauseAfterQuota();
    void OfferLock() const;

    CDataBase* m_pcDataBase = nullptr;
    std::uint32_t m_baseline =
        0;  // the number of the last datagram before this cycle, or before its last pause
    bool m_inOwnTask = false;
};

}  // namespace mixer
