// What an external feedback daemon keeps about its clients: a node for each object, and in it one for each
// keyword. While the daemon's task works on a node it is busy; a subscription that ends then is only marked,
// and the task clears up afterwards.
#pragma once

#include "mixer/base/containers/bit_array.h"
#include "mixer/base/logging/level_trace.h"
#include "mixer/core/feedback/ext_feedback_ifc.h"

#include <map>
#include <string>

namespace mixer {

class CMessageTarget;

// Shell variable: how much the daemons print, 0 to 5.
extern int extFDDiag;

// Prints if extFDDiag is at least `level`.
inline constexpr CLevelTrace ExtFeedbackTrace{extFDDiag};

class CKwNode
{
public:
    struct Subscriber
    {
        CExtFeedbackIfc* client = nullptr;  // null: a free slot
        bool oneShot = false;               // ends with the next answer
        bool trigger = false;               // has asked for the present value
        bool marked = false;                // has ended, but still holds its reference
    };

    using Subscribers = std::array<Subscriber, ceIfcNum>;

    explicit CKwNode(std::uint8_t keyword);
    ~CKwNode();
    CKwNode(const CKwNode&) = delete;
    CKwNode& operator=(const CKwNode&) = delete;

    // False when all slots are taken. For a client that is there already, a standing subscription wins.
    bool StoreIfc(const Subscriber& request);
    void MarkIfcRemovable(const CExtFeedbackIfc* client);
    void ReleaseMarkedIfcs();

    // The subscribers as they are now. Their triggers are used up, and the one-shot ones end.
    Subscribers TakeForAnswer();

    // Whether all subscriptions have ended.
    bool IsRemoved() const;
    std::string Describe() const;

    bool busy = false;

private:
    Subscriber* FindSlot(const CExtFeedbackIfc* client);

    std::uint8_t m_keyword = 0;
    Subscribers m_subscribers{};
};

class CCdCoNode
{
public:
    // Couples `changed` to the object's feedback bits for as long as the node lives.
    explicit CCdCoNode(CMessageTarget& object);
    ~CCdCoNode();
    CCdCoNode(const CCdCoNode&) = delete;
    CCdCoNode& operator=(const CCdCoNode&) = delete;

    // Releases what is marked and drops the keywords without a subscriber, except those that are busy.
    void Sweep();
    std::string Describe() const;

    CMessageTarget& target;
    TBitArray_256 changed;
    TBitArray_256 requested;
    std::map<std::uint8_t, CKwNode, std::greater<>> keywords;
    bool busy = false;
};

}  // namespace mixer
