// The running frame with a few extra objects whose keywords do just what a test of the message path needs.
#pragma once

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/command_delay.h"
#include "platform/kernel/clock.h"
#include "support/mixer/frame_test.h"

namespace test {

enum class ProbeKeyword : std::uint8_t
{
    Value = 1,     // a byte
    Dominant = 2,  // the same byte, on the dominant field
    Late = 3,      // the same byte, five ticks later
    Bulk = 4,      // answers with most of a datagram
    Hook = 5,      // runs the test's own code
};

// Value, Dominant and Late write the same byte through KwValue, and differ only in when a Set gets
// there. A test sends to one of them and then reads from changes what ran, and when.
class MessageProbe : public mixer::CVideoObject
{
public:
    struct Change
    {
        int value = 0;
        std::uint32_t tick = 0;
        int field = 0;
    };

    MessageProbe()
    {
        // The class is complete inside a constructor body, so the table can be a constexpr local
        // here. Being static, it is shared by the probes and outlives the constructor.
        static constexpr mixer::KeywordTable<MessageProbe> kwFunc{
            {ProbeKeyword::Value, mixer::Setting::None, &MessageProbe::KwValue},
            {ProbeKeyword::Dominant, mixer::Setting::None, &MessageProbe::KwDominant},
            {ProbeKeyword::Late, mixer::Setting::None, &MessageProbe::KwLate},
            {ProbeKeyword::Bulk, mixer::Setting::None, &MessageProbe::KwBulk},
            {ProbeKeyword::Hook, mixer::Setting::None, &MessageProbe::KwHook},
        };
        UseKeywords(kwFunc);
    }

    bool Init(mixer::_TCmdDestObj cdCo, mixer::CVideoState*) override { return CMessageTarget::Init(cdCo); }
    static mixer::CCommandSender& SharedSender() { return *m_pCommandSender; }

    std::vector<int> Values() const
    {
        std::vector<int> values;
        for (const Change& change : changes) {
            values.push_back(change.value);
        }
        return values;
    }

    // One entry for each run in which Handle returned true, in order of execution, not of sending.
    std::vector<Change> changes;
    mixer::CCommandDelay delay{this};
    std::function<void(mixer::CVideoObjectMsg&)> hook;

private:
    void KwValue(mixer::CVideoObjectMsg& msg)
    {
        // The limit of 255 lets each value of a byte through.
        if (Handle(msg, mixer::Index{m_value, 255})) {
            changes.push_back({m_value, os::tickGet(), os::sysClkField()});
        }
    }

    void KwDominant(mixer::CVideoObjectMsg& msg)
    {
        // Only a Set is offered to the delay; reads and steps go straight through. When ExecuteNow
        // returns false the delay keeps the command, and this handler runs again once it is due.
        if (!msg.IsSet() || delay.ExecuteNow(msg)) {
            KwValue(msg);
        }
    }

    void KwLate(mixer::CVideoObjectMsg& msg)
    {
        // A Set at tick 100 runs at 105. A second Set at 102 replaces its value but keeps 105,
        // while an increment in between acts at once.
        if (!msg.IsSet() || delay.ExecuteNow(msg, 5)) {
            KwValue(msg);
        }
    }

    void KwBulk(mixer::CVideoObjectMsg& msg) { Answer(msg, std::array<std::uint8_t, 1000>{}); }
    // A test must fill hook before it sends to this keyword, as calling an empty std::function
    // throws.
    void KwHook(mixer::CVideoObjectMsg& msg) { hook(msg); }

    std::uint8_t m_value = 0;
};

class ProbeFrame : public FrameTest
{
protected:
    static constexpr mixer::_TCmdDestObj kProbe{0x7E, 0};
    static constexpr Target kValue{kProbe, ProbeKeyword::Value};
    static constexpr Target kHook{kProbe, ProbeKeyword::Hook};

    void SetUp() override
    {
        FrameTest::SetUp();
        probe = AddProbe(kProbe.co);
    }

    // The database takes ownership, so the returned pointer is only for looking and must not be
    // deleted. SetUp already uses kProbe.co; a further probe needs another co to have an address
    // of its own.
    static MessageProbe* AddProbe(std::uint8_t co)
    {
        auto* added = new MessageProbe;
        added->Init({kProbe.cd, co}, nullptr);
        mixer::CDataBase& dataBase = *mixer::CDataBase::GetInstance();
        dataBase.Register({kProbe.cd, co}, "PROBE", std::unique_ptr<MessageProbe>(added),
                          mixer::kSharedApplication);
        dataBase.EndRegister();
        return added;
    }

    MessageProbe* probe = nullptr;
};

}  // namespace test
