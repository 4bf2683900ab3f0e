// The kind of setting of each keyword of the outside devices' objects decides which state file keeps it and
// when its value is announced: one letter a keyword, from keyword 0 to the object's last one.
#include <string>
#include <vector>

#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/devices/audio_mixer/ext_esam2.h"
#include "mixer/devices/automation/ext_automation_control.h"
#include "mixer/devices/aux_panel/aux_cp.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/devices/editor/vsd_ctl.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/devices/gpi/gpi.h"
#include "mixer/devices/gpo/gpo.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/devices/router_ident/xbar.h"
#include "mixer/devices/umd/umd.h"
#include "mixer/devices/vtr_control/vtr_ctl.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

struct Expected
{
    _TCmdDestObj address;
    std::string types;
};

// The objects with a VTR-style part: their own keywords' types, then up to `last` none but the device
// keywords of `device`, which are operational.
std::string WithDevice(std::string own, std::size_t last, std::initializer_list<int> device)
{
    own.resize(last + 1, '-');
    for (const int keyword : device) {
        own[static_cast<std::size_t>(keyword)] = 'O';
    }
    return own;
}

const std::vector<Expected> kDevices{
    {{kAuxCpCd, 0x01}, "-EEE----AA------OO------------------"},
    {{kAuxCpCd, 0x04}, "-EEE----AA------OO------------------"},
    {{kGpoCd, 0x01}, "-AAA----OOO-----EEEE"},
    {{kGpiCd, 0x01}, "-OAAOEA"},
    {{kGpiCd, 0x08}, "-OAAOEA"},
    {kUmdAddress, "-EEE-EEEE"},
    {{kVtrEmulationCd, 0x01}, "-EE-OOO"},
    {{kVsdCtlCd, 0x02}, "-EEE-E--AAAAAA--O-"},
    {{kPBusCd, 0x01}, "-EEEEE---OE------"},
    {{kAutomationCd, 0x01}, "-EE-"},
    {kEsamAddress, "-EEAAAAAAA----EE-"},
    {kExtAuxBusSession, "-EEE-E--------E---------------------"},
    {kXBarAddress, "-EE-E----"},
    {{kExtDveCd, 0x01}, "-OO-----OOOOAAA-EEEEEEEEE-AAAA--EEEEOO---------------------------OO------------O"},
    {{kExtDveCd, 0x02}, "-OO-----OOOOAAA-EEEEEEEEE-AAAA--EEEEOO---------------------------OO------------O"},
    // Keyword 25 of the RAM recorder store is unused and counts as operational, as its neighbours do.
    {{kRamRecCd, kRamRecCommonCo}, "--------------OOOE-----OOOO---O"},
    {{kRamRecCd, kRamRecFirstChannelCo},
     WithDevice("-OOOOOO-OOOOOOOOO---OOOO-OO--OO-O", 143, {65, 66, 69, 70, 71, 74, 79})},
    {{kVtrCtlCd, 0x01}, WithDevice(std::string(32, '-') + "EEE-E", 85, {65, 66, 70, 71, 79})},
    {{kDVxCd, kDVxCommonCo}, WithDevice("-OO----------OOO", 47, {})},
    {{kDVxCd, 0x10}, WithDevice("-OO-----O-O---O--------------A", 143, {129})},
};

using SettingTypesTest = test::FrameTest;

TEST_F(SettingTypesTest, EachDeviceObjectGivesEveryKeywordItsKindOfSetting)
{
    Locked([] {
        for (const auto& [address, expected] : kDevices) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << "cd 0x" << int{address.cd} << " co 0x" << int{address.co});
            const CVideoObject* object = FindObject<CVideoObject>(address);
            ASSERT_NE(object, nullptr);
            ASSERT_EQ(object->GetLastKeyword() + 1u, expected.size());
            std::string seen;
            for (int keyword = 0; keyword <= object->GetLastKeyword(); ++keyword) {
                seen += static_cast<char>(object->KeywordType(keyword));
            }
            EXPECT_EQ(seen, expected);
        }
    });
}

// A keyword beyond the last one is a fault of the caller, and the log names the object's own limit.
TEST_F(SettingTypesTest, AKeywordBeyondTheLastNamesTheObjectsLimit)
{
    const struct
    {
        _TCmdDestObj address;
        const char* limit;
    } cases[] = {{{kAuxCpCd, 0x01}, "LAST_KW_AUXCP"},    {{kGpiCd, 0x01}, "LAST_KW_GPI"},
                 {{kVsdCtlCd, 0x02}, "LAST_KW_VSDCTL"},  {kEsamAddress, "LAST_KW_EXT_ESAM2"},
                 {kExtAuxBusSession, "LAST_KW_EXT_AUX"}, {{kExtDveCd, 0x01}, "LAST_KW_EXTDVE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        Setting type = Setting::Operational;
        Locked([&] {
            const CVideoObject* object = FindObject<CVideoObject>(c.address);
            ASSERT_NE(object, nullptr);
            type = object->KeywordType(object->GetLastKeyword() + 1);
        });
        EXPECT_EQ(type, Setting::None);
        ExpectError(std::string("\"keyword <= ") + c.limit + "\"");
    }
}

}  // namespace
}  // namespace mixer
