// The loops that keep a register from the oracle: a tape or a run goes round a loop about nothing that takes
// time a pass a field, where a goto passes it within one (seed 4513, step 4938: a loop of three around
// nothing ahead of the first keyframe kept a tape two fields behind its time).
#include "show_sweep.h"

#include "mixer/recall/sequences/keyframes/seq_keyframe.h"
#include "mixer/recall/sequences/structure/seq_loop.h"
#include "mixer/recall/sequences/transitions/seq_transition.h"
#include "mixer/recall/sequences/waits/seq_wait_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mixer::show {
namespace {

// A list written as words: T0 a transition of that many frames, K0 a keyframe held that long, W2 a wait,
// B3 a loop begin of that count and E the end that closes the innermost open begin, b3 a begin left unpaired.
class ElementList
{
public:
    explicit ElementList(const std::string& words)
    {
        std::vector<CSeqLoop*> open;
        for (std::size_t at = 0; at < words.size();) {
            const std::size_t end = std::min(words.find(' ', at), words.size());
            const std::string word = words.substr(at, end - at);
            at = end + 1;
            const auto number = static_cast<std::uint32_t>(word.size() > 1 ? std::stoul(word.substr(1)) : 0);
            CSequenceObject* element = nullptr;
            switch (word[0]) {
            case 'T':
                element = new CSeqTransition(nullptr, number);
                break;
            case 'K':
                element = new CSeqKeyframe(nullptr, 1, number);
                break;
            case 'W':
                element = new CSeqWaitTime(nullptr, number);
                break;
            case 'B':
            case 'b': {
                auto* loop = new CSeqLoop(nullptr, PLAY_FORWARD, 0, static_cast<std::uint8_t>(number), 0);
                if (word[0] == 'B') {
                    open.push_back(loop);
                }
                element = loop;
                break;
            }
            default: {
                CSeqLoop* const begin = open.back();
                open.pop_back();
                element = new CSeqLoop(nullptr, PLAY_REVERSE, 0, begin->LoopCount(), begin, 0);
                break;
            }
            }
            if (!m_elements.empty()) {
                m_elements.back()->Append(element, 0);
            }
            m_elements.push_back(element);
        }
    }

    ~ElementList()
    {
        for (CSequenceObject* element : m_elements) {
            if (auto* loop = dynamic_cast<CSeqLoop*>(element)) {
                loop->Disconnect();
            }
        }
        for (CSequenceObject* element : m_elements) {
            element->Remove();
            delete element;
        }
    }

    ElementList(const ElementList&) = delete;
    ElementList& operator=(const ElementList&) = delete;

    const CSequenceObject* First() const { return m_elements.front(); }

private:
    std::vector<CSequenceObject*> m_elements;
};

TEST(ShowSweepLoops, OnlyALoopThatGoesRoundMoreThanOnceAboutNothingThatTakesTimeKeepsARegisterFromTheOracle)
{
    const struct
    {
        const char* list;
        bool holds;
    } cases[] = {
        {"B3 E T0 K0 T6 K0", true},          // seed 4513's register
        {"T0 K0 B2 T0 K0 E T4 K2", true},    // what the body recalls takes no time either
        {"T0 K0 B2 W3 B2 E E T4 K2", true},  // an inner loop about nothing inside one that takes time
        {"B1 E T0 K0", false},               // once: no second pass in the field
        {"B0 E T0 K0", false},               // endless: a goto too goes round it a pass a field
        {"B3 W2 E T0 K0", false},            // a wait takes its time in each pass
        {"B3 K1 E", false},                  // so does a keyframe's hold
        {"B3 T2 E", false},                  // and a transition
        {"b3 T0 K0", false},                 // a begin without its end is no loop
        {"T0 K0 T6 K0", false},
    };
    for (const auto& each : cases) {
        const ElementList list(each.list);
        EXPECT_EQ(HoldsALoopThatTakesNoTime(list.First()), each.holds) << each.list;
    }
}

}  // namespace
}  // namespace mixer::show
