// The application file carries the devices' settings, and a file put back as it came leaves them as they
// were.
#include "mixer/devices/audio_mixer/ext_esam2.h"
#include "mixer/devices/aux_panel/aux_cp.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_name.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_names.h"
#include "mixer/devices/gpi/gpi.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using testing::HasSubstr;

using DeviceFilesTest = test::FrameTest;

// Sets names and assignments of several devices through the panel, then fetches the application
// file over TFTP and checks how all but the GPI name are written. The same bytes go back, and a
// second fetch and two panel reads must show nothing changed.
TEST_F(DeviceFilesTest, TheApplicationFileRoundTripsTheDevicesSettings)
{
    panel->Set({kGpiCd, 2, GpiKeyword::Name}, "Door");
    panel->Set({kAuxCpCd, 1, AuxCpKeyword::Assign}, std::uint8_t{3}, std::uint8_t{12});
    panel->Set({kExtAuxBusCd, kExtAuxBusNameCo, ExtAuxBusNameKeyword::Name}, std::uint8_t{5}, "CAM5");
    panel->Set({kEsamAddress, EsamKeyword::Bus}, std::uint8_t{2});
    panel->Set({kEsamAddress, EsamKeyword::Input}, std::uint8_t{4}, std::uint8_t{9});
    panel->Set({kEsamAddress, EsamKeyword::Name}, std::uint8_t{9}, "MIC");
    panel->Set({kEsamAddress, EsamKeyword::ExtAuxPrg}, std::uint8_t{1});

    test::TftpPeer client;
    const std::string file = client.Get("/appli/default/appli.ini").value_or("");
    EXPECT_THAT(file, HasSubstr("[AUXCP1]\r\nDelegation1 = "));
    // Index 3 in the message is Key4 here, as the file counts keys from 1.
    EXPECT_THAT(file, HasSubstr("Key4 = 12\r\n"));
    EXPECT_THAT(file, HasSubstr("ExtAuxSourceName5 = \"CAM5\"\r\n"));
    // Three values a row, counted from 0: index 4 is the second row's middle value, 9.
    EXPECT_THAT(file, HasSubstr("[Esam]\r\nAssignMe = 2 ;PP = 0, ME1 = 1, ME2 = 2, ME3 = 3, NONE = 0xff\r\n"
                                "AssignVideo = 0,0,0,\r\n           0,9,0,\r\n"));
    // The bus set as 1 is written as 0; AssignPreAuxBus was not set and stays 255, none.
    EXPECT_THAT(file, HasSubstr("AssignPrgAuxBus = 0 ;0-14 ExtAuxBus1-15, NONE = 0xff\r\n"
                                "AssignPreAuxBus = 255 ;0-14 ExtAuxBus1-15, NONE = 0xff\r\n"));
    EXPECT_THAT(file, HasSubstr("    \"MIC\",0,0,\r\n"));

    ASSERT_TRUE(client.Put("/appli/default/appli.ini", file));
    RunFields(5);
    EXPECT_EQ(client.Get("/appli/default/appli.ini").value_or(""), file);
    EXPECT_EQ(panel->Read<std::string>({kGpiCd, 2, GpiKeyword::Name}), "Door");
    // The answer repeats the selector, 4, ahead of the value, 9.
    EXPECT_EQ(panel->Read<test::Bytes>({kEsamAddress, EsamKeyword::Input}, std::uint8_t{4}),
              (test::Bytes{4, 9}));
}

}  // namespace
}  // namespace mixer
