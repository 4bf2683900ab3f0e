// The traces of a device's Type keyword, which an engineer switches on through the object's debug switches
// when a protocol does not come up.
#include <string>

#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/devices/automation/ext_automation_control.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using test::Target;
using testing::HasSubstr;
using testing::Not;

// Both tests work by absence as well as presence: the console is emptied before each question, so
// a line that is missing from the returned text was not traced for that question.
class TypeTracesTest : public test::FrameTest
{
protected:
    void Switch(_TCmdDestObj address, std::uint32_t mask, std::uint32_t level)
    {
        Locked([&] {
            CVideoObject* object = FindObject<CVideoObject>(address);
            ASSERT_NE(object, nullptr);
            object->SetDebug(mask);
            object->SetDebugLevel(level);
        });
    }

    // The first set names the type "ab" and the second, with sub-command 1, asks for the list of
    // protocols. The two fields give the frame time to handle both before the console is taken.
    std::string SetAndAsk(Target type)
    {
        TakeConsole();
        panel->Set(type, std::uint8_t{0}, std::uint8_t{1}, "ab");
        panel->Set(type, std::uint8_t{1});
        RunFields(2);
        return TakeConsole();
    }
};

// " 0  1  2 61 62": the answer's sub-command, its one, the name's length and the name.
constexpr const char* kAnswerDump = "\ntype param to SP:  0  1  2 61 62 ";

TEST_F(TypeTracesTest, AutomationAndPBusTraceAtTheDetailLevelsOfTheirSessionCategory)
{
    struct Case
    {
        _TCmdDestObj address;
        Target type;
        const char* set;
        const char* list;
    };
    const Case cases[] = {
        {{kAutomationCd, 1},
         {kAutomationCd, 1, AutomationKeyword::Type},
         "\n\rExtAutomationControl: set protocol ab",
         "\n\rExtAutomationControl: get protocols"},
        {{kPBusCd, 1},
         {kPBusCd, 1, PBusKeyword::Type},
         "\n\rExtQuiver: set protocol ab",
         "\n\rExtPBus: get protocols"},
    };
    // The silent cases come first because the switches stay in the object once set: no switch at
    // all, then category 0x8000 at level 2, then the same category at level 1, where the traces
    // appear.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_THAT(SetAndAsk(c.type), Not(HasSubstr("set protocol")));
        Switch(c.address, 0x8000, 2);
        EXPECT_THAT(SetAndAsk(c.type), Not(HasSubstr("set protocol")));
        Switch(c.address, 0x8000, 1);
        const std::string traced = SetAndAsk(c.type);
        EXPECT_THAT(traced, HasSubstr(c.set));
        EXPECT_THAT(traced, HasSubstr(c.list));
        EXPECT_THAT(traced, HasSubstr(kAnswerDump));
    }
}

TEST_F(TypeTracesTest, AnExternalDveTracesBothTypesButListsAndDumpsOnlyItsOwnSession)
{
    const _TCmdDestObj dve{kExtDveCd, 1};
    // The switches are set once and stay in force for both questions. The list and the dump that
    // the second answer lacks are therefore down to the CtrlType keyword and not to the debug
    // level.
    Switch(dve, 0x20, 4);
    const std::string own = SetAndAsk({kExtDveCd, 1, ExtDveKeyword::Type});
    EXPECT_THAT(own, HasSubstr("\n\rDVE: set protocol ab"));
    EXPECT_THAT(own, HasSubstr("\n\rDVE: get protocols"));
    EXPECT_THAT(own, HasSubstr(kAnswerDump));

    const std::string control = SetAndAsk({kExtDveCd, 1, ExtDveKeyword::CtrlType});
    EXPECT_THAT(control, HasSubstr("\n\rDVE: set protocol ab"));
    EXPECT_THAT(control, Not(HasSubstr("get protocols")));
    EXPECT_THAT(control, Not(HasSubstr("type param to SP")));
}

}  // namespace
}  // namespace mixer
