/*
 * Sends panel messages, settings loads, tally refreshes and memory recalls to the GPO outputs and
 * compares the result with the level word of the simulated board. Panel calls only queue work for
 * the frame, so RunFields comes between an action and the look at the board. Code that reaches
 * into an object directly does so inside Locked. Outputs are numbered from 1, while their levels
 * sit in the board's word from bit 0 up, which is why output 4 is tested with mask 8.
 */
#include "mixer/devices/gpo/gpo.h"

#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <memory>

#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/video/tally/tally.h"
#include "platform/kernel/clock.h"
#include "platform/sim/controller.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using test::Target;

constexpr Target Gpo(GpoKeyword keyword, int output = 1)
{
    return {kGpoCd, output, keyword};
}

class GpoTest : public test::FrameTest
{
protected:
    // Writes the settings block in place and then announces it, as an application load does.
    void LoadApplication(const std::function<void(TAppSet&)>& change)
    {
        // The lookup, the copy and the load stay under one lock, so the running frame cannot
        // change the settings between them.
        Locked([&] {
            const std::uint16_t application = CDataBase::GetInstance()->GetApplication({kGpoCd, 1});
            // The change is made on a copy of the current set, so whatever the callback leaves
            // alone is loaded with the value it already had.
            auto loaded = std::make_unique<TAppSet>(*FindAppSet(application));
            change(*loaded);
            FindObject<CAppSettings>(kDefaultAppSettings)->DriveSettingsLoad(*loaded);
        });
        RunFields(2);
    }
};

// Returns the whole word rather than one output's level; callers mask it with 1, 2, 4 or 8 for
// outputs 1 to 4.
std::uint32_t Board()
{
    return os::sim::Controller().gpoLevels;
}

TEST_F(GpoTest, AStaticOutputTogglesAndAPulseClosesOnTheNextTickForItsDuration)
{
    panel->Set(Gpo(GpoKeyword::Enable, 1), 1);
    // Shape 1 makes the output static: the first trigger closes it and the second opens it. Output
    // 2 below is left without this setting and gives a pulse.
    panel->Set(Gpo(GpoKeyword::Shape, 1), 1);
    panel->Event(Gpo(GpoKeyword::Trigger, 1));
    RunFields(1);
    EXPECT_EQ(Board() & 1, 1u);
    panel->Event(Gpo(GpoKeyword::Trigger, 1));
    RunFields(1);
    EXPECT_EQ(Board() & 1, 0u);

    panel->Set(Gpo(GpoKeyword::Enable, 2), 1);
    panel->Set(Gpo(GpoKeyword::PulseDuration, 2), 10);
    int fieldsPerSecond = 0;
    Locked([&] { fieldsPerSecond = FindObject<CGPO>({kGpoCd, 2})->FieldsPerSecond(); });
    panel->Event(Gpo(GpoKeyword::Trigger, 2));
    RunFields(2);
    EXPECT_EQ(Board() & 2, 2u);
    // Converts the duration of 10 fields into clock ticks, which RunFields steps through. With 60
    // ticks and 50 fields a second, for example, it gives 60 * 10 / 50 = 12.
    const int pulse = os::sysClkRateGet() * 10 / fieldsPerSecond;
    // Two ticks have already run, so this reaches exactly `pulse` ticks after the trigger, where
    // the contact must still be closed. The three ticks that follow carry the test past the end.
    RunFields(pulse - 2);
    EXPECT_EQ(Board() & 2, 2u);
    RunFields(3);
    EXPECT_EQ(Board() & 2, 0u);
}

// A pulse fired again while it is on ends where the first one ends; the next one is whole again.
TEST_F(GpoTest, ARetriggeredPulseEndsWithTheFirst)
{
    panel->Set(Gpo(GpoKeyword::Enable, 2), 1);
    panel->Set(Gpo(GpoKeyword::PulseDuration, 2), 10);
    int fieldsPerSecond = 0;
    Locked([&] { fieldsPerSecond = FindObject<CGPO>({kGpoCd, 2})->FieldsPerSecond(); });
    const int pulse = os::sysClkRateGet() * 10 / fieldsPerSecond;
    panel->Event(Gpo(GpoKeyword::Trigger, 2));
    RunFields(2);
    ASSERT_EQ(Board() & 2, 2u);
    // Fired two ticks into the first pulse. Had it started the duration afresh, the contact would
    // still be closed `pulse` ticks from here, as the test above shows for a single pulse.
    panel->Event(Gpo(GpoKeyword::Trigger, 2));
    RunFields(pulse);
    EXPECT_EQ(Board() & 2, 0u) << "the first pulse's end stands";

    panel->Event(Gpo(GpoKeyword::Trigger, 2));
    RunFields(2);
    EXPECT_EQ(Board() & 2, 2u);
    // Stops at pulse - 1 ticks after this trigger, just inside the pulse; the next three ticks end
    // at pulse + 2, beyond it.
    RunFields(pulse - 3);
    EXPECT_EQ(Board() & 2, 2u) << "a pulse of its own length";
    RunFields(3);
    EXPECT_EQ(Board() & 2, 0u);
}

TEST_F(GpoTest, ADisabledOutputAndATriggerWithoutDriveDoNothing)
{
    panel->Set(Gpo(GpoKeyword::Shape, 3), 1);
    panel->Set(Gpo(GpoKeyword::Enable, 3), 0);
    panel->Event(Gpo(GpoKeyword::Trigger, 3));
    RunFields(2);
    EXPECT_EQ(Board() & 4, 0u);
    // This trigger comes while the output is still disabled, and enabling it afterwards must not
    // bring the trigger to life. The one after that meets an enabled output but is sent as an
    // absolute value, which must not act either.
    panel->Event(Gpo(GpoKeyword::Trigger, 3));
    panel->Set(Gpo(GpoKeyword::Enable, 3), 1);
    panel->Send(test::ArgClass::Absolute, Gpo(GpoKeyword::Trigger, 3));
    RunFields(2);
    EXPECT_EQ(Board() & 4, 0u) << "a trigger is an event";
}

TEST_F(GpoTest, AnOutputFollowsATallyBit)
{
    panel->Set(Gpo(GpoKeyword::TriggerEvent, 4), CGPO::kTallyEvent, std::uint8_t{0x18}, std::uint8_t{0},
               std::uint16_t{0}, std::uint16_t{17});
    // Shape was not set here; giving the output a tally event is enough for it to read as static.
    EXPECT_EQ(panel->Read(Gpo(GpoKeyword::Shape, 4)), 1);
    // The two 16-bit arguments come back low byte first, so bit number 17 reads as 17, 0.
    EXPECT_EQ(panel->Read<test::Bytes>(Gpo(GpoKeyword::TriggerEvent, 4)),
              (test::Bytes{CGPO::kTallyEvent, 0x18, 0, 0, 0, 17, 0}));

    // A refresh of the tally object with red bit 17 set closes the output, one without opens it again.
    const auto refresh = [](bool on) {
        Locked([on] {
            _TTally record;
            if (on) {
                record.tallyBits[TALLY_TYPE_RED].Set(17);
            }
            Trigger(SystemEvent::TallyRefreshed, _TCmdDestObj{0x18, 0}, &record, kAllObjects);
        });
        RunFields(1);
    };
    refresh(true);
    EXPECT_EQ(Board() & 8, 8u);
    refresh(false);
    EXPECT_EQ(Board() & 8, 0u);
    // The output is left closed on purpose, so that removing its event below has something to
    // open.
    refresh(true);

    panel->Set(Gpo(GpoKeyword::TriggerEvent, 4), CGPO::kNoEvent, std::uint8_t{0}, std::uint8_t{8},
               std::uint16_t{0}, std::uint16_t{0});
    RunFields(2);
    // No refresh has come since the event was removed, so it is the removal itself that opened the
    // contact.
    EXPECT_EQ(Board() & 8, 0u);
}

TEST_F(GpoTest, AnOutputWhoseTallyALoadTakesAwayOpens)
{
    panel->Set(Gpo(GpoKeyword::TriggerEvent, 4), CGPO::kTallyEvent, std::uint8_t{0x18}, std::uint8_t{0},
               std::uint16_t{0}, std::uint16_t{17});
    const auto closeByTally = [this] {
        Locked([] {
            _TTally record;
            record.tallyBits[TALLY_TYPE_RED].Set(17);
            Trigger(SystemEvent::TallyRefreshed, _TCmdDestObj{0x18, 0}, &record, kAllObjects);
        });
        RunFields(1);
    };
    closeByTally();
    ASSERT_EQ(Board() & 8, 8u);

    // The loaded application gives the output no event, so no refresh will ever open it again.
    LoadApplication([](TAppSet& loaded) { loaded.gpo[3].event.kind = CGPO::kNoEvent; });
    // The array in the settings counts from 0, so gpo[3] is output 4. Only the kind of its event
    // was changed by the load.
    EXPECT_EQ(Board() & 8, 0u);
    EXPECT_EQ(panel->Read(Gpo(GpoKeyword::Status, 4)), 0);

    // A load that brings the tally event back makes the output follow again.
    LoadApplication([](TAppSet& loaded) {
        loaded.gpo[3].event.kind = CGPO::kTallyEvent;
        loaded.gpo[3].event.value[1] = 17;
    });
    closeByTally();
    EXPECT_EQ(Board() & 8, 8u);
}

// A memory's recall writes the operational record back whole and then drives the object, as the memories do.
TEST_F(GpoTest, ARecalledLevelReachesTheBoardAndAPulseOutputRestsAtItsIdleState)
{
    // Builds the four-byte record with the wanted level in its first byte. RecallExtraFrom only
    // takes the record in; DriveState has to follow for the level to reach the board.
    const auto recall = [this](int output, std::uint8_t status) {
        Locked([&] {
            CGPO* gpo = FindObject<CGPO>({kGpoCd, static_cast<std::uint8_t>(output)});
            const std::array<std::uint8_t, 4> record{status, 1, 0, 0};
            gpo->RecallExtraFrom(ByteSpan(record), 0, {kGpoCd, static_cast<std::uint8_t>(output)});
            gpo->DriveState();
        });
        RunFields(1);
    };
    panel->Set(Gpo(GpoKeyword::Enable, 1), 1);
    panel->Set(Gpo(GpoKeyword::Shape, 1), 1);
    panel->Event(Gpo(GpoKeyword::Trigger, 1));
    RunFields(1);
    ASSERT_EQ(Board() & 1, 1u);
    recall(1, 0);
    EXPECT_EQ(Board() & 1, 0u);
    EXPECT_EQ(panel->Read(Gpo(GpoKeyword::Status, 1)), 0);
    // The next trigger closes the contact again.
    panel->Event(Gpo(GpoKeyword::Trigger, 1));
    RunFields(1);
    EXPECT_EQ(Board() & 1, 1u);
    recall(1, 1);
    EXPECT_EQ(Board() & 1, 1u);

    // A level stored while a pulse was on comes back with no pulse to end it.
    ASSERT_EQ(Board() & 4, 0u);
    // Output 3 has no static shape, so the stored level of 1 is dropped and both the board and the
    // status show 0.
    recall(3, 1);
    EXPECT_EQ(Board() & 4, 0u);
    EXPECT_EQ(panel->Read(Gpo(GpoKeyword::Status, 3)), 0);

    // An output that a tally bit holds closed stays closed through a recall of another level.
    panel->Set(Gpo(GpoKeyword::TriggerEvent, 4), CGPO::kTallyEvent, std::uint8_t{0x18}, std::uint8_t{0},
               std::uint16_t{0}, std::uint16_t{17});
    // Refresh, recall and checks share one locked block with no RunFields between them, so the
    // checks see what DriveState itself left, not something a later refresh repaired.
    Locked([] {
        _TTally record;
        record.tallyBits[TALLY_TYPE_RED].Set(17);
        Trigger(SystemEvent::TallyRefreshed, _TCmdDestObj{0x18, 0}, &record, kAllObjects);
        CGPO* gpo = FindObject<CGPO>({kGpoCd, 4});
        const std::array<std::uint8_t, 4> record0{0, 1, 0, 0};
        gpo->RecallExtraFrom(ByteSpan(record0), 0, {kGpoCd, 4});
        gpo->DriveState();
        EXPECT_EQ(Board() & 8, 8u);
        EXPECT_EQ(gpo->Status(), 1);
    });
}

// The state is asked of GPO1 although output 2 is the closed one, since the printed line covers
// all outputs. It puts output 1 leftmost, the reverse of a binary number, so output 2 appears as
// the second digit.
TEST_F(GpoTest, TheStateShowsTheLevelOfEveryOutputFromTheFirst)
{
    panel->Set(Gpo(GpoKeyword::Enable, 2), 1);
    panel->Set(Gpo(GpoKeyword::Shape, 2), 1);
    panel->Event(Gpo(GpoKeyword::Trigger, 2));
    RunFields(1);
    EXPECT_THAT(Shell("ShowState \"GPO1\""),
                testing::HasSubstr("address of GPO HW0xc0000104. Overall status 1..128: "
                                   "01000000000000000000000000000000. My Bit is 0x1\n"));
}

}  // namespace
}  // namespace mixer
