// Mutated datagrams and host messages at the application's doors other than the panel keywords: the
// hardware service protocol, the ping ports, the LAN introductions, and the queue from the remote-services
// framework. Each test ends by asking the door, and a panel, something that must still work.
#include "mixer/devices/audio_mixer/ext_esam2.h"
#include "mixer/devices/automation/ext_automation_control.h"
#include "mixer/devices/aux_panel/aux_cp.h"
#include "mixer/devices/editor/vsd_ctl.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/devices/router_ident/xbar.h"
#include "mixer/devices/umd/umd.h"
#include "mixer/devices/vtr_control/vtr_ctl.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "mixer/hardware/boards/map_index.h"
#include "mixer/hardware/frame/mainframe_hardware_protocol.h"
#include "mixer/recall/edit_lists/editor/atl_editor.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/lan/device_table.h"
#include "mixer/system/lan/system_message.h"
#include "mixer/system/system_keywords.h"
#include "mixer/video/keyer/external/extern_key_records.h"
#include "platform/board/identity.h"
#include "platform/board/status.h"
#include "platform/net/inet.h"
#include "platform/sim/lan_peer.h"
#include "support/fuzz.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/framework_peer.h"
#include "unknown_keywords.h"
#include "wire/byte_reader.h"
#include "wire/host_message.h"

#include <cstring>

namespace mixer {
namespace {

using namespace test;

constexpr Target kPhase{kEnvironmentObject, EnvironmentKeyword::GenlockPhase};

constexpr Target System(SystemKeyword keyword)
{
    return {kSystemObject, keyword};
}

Bytes Words(std::initializer_list<std::uint32_t> words)
{
    Bytes bytes;
    for (const std::uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
        }
    }
    return bytes;
}

// The panel still gets answers, and what it sets sticks.
void ExpectPanelServed(TestPanel& panel)
{
    panel.Set(kPhase, I16(-123));
    EXPECT_EQ(panel.Read<std::int16_t>(kPhase), -123);
}

class DoorTest : public FrameTest
{
protected:
    Fuzz fuzz;
};

TEST_F(DoorTest, TheHardwareServerSurvivesMutatedRequests)
{
    // Within the bank boards' spare registers, and the EEPROM of the second bank board.
    constexpr std::uint32_t kSpare = 0xA0818E00;
    constexpr std::uint32_t kMagic = 99;
    const std::vector<Bytes> valid = {
        Words({1, kMagic}),
        Words({2, kMagic, kSpare, 8, eOutmap0, 0x12345678, 0x9ABCDEF0}),
        Words({3, kMagic, kSpare, 64, eOutmap0}),
        Words({3, kMagic, kSpare, 2500, eOutmap0}),
        Words({4, kMagic, 0xA0020000, 0, 0xA0, 200, 4, 0xCAFEF00D}),
        Words({5, kMagic, 0xA0020000, 0, 0xA0, 200, 4}),
        Words({7, kMagic}),
        Words({8, kMagic, 0x00030064, 0x01010101}),
        Words({9, kMagic}),
        Words({10, kMagic, 0x00010002, 0x00030004}),
        Words({11, kMagic}),
        Words({13, kMagic}),
    };
    os::sim::LanPeer tool("127.0.0.77");
    const os::sim::Endpoint server{os::sim::FrameAddress(), CMainframeHardwareProtocol::kPort};
    for (int round = 0; round < Fuzz::Rounds(600); ++round) {
        tool.Send(server, fuzz.Mutate(valid[fuzz.Below(static_cast<int>(valid.size()))]));
        if (fuzz.OneIn(8)) {
            RunFields(1);
        }
        while (tool.Receive()) {
        }
    }
    // The server serves in order, so the answer to a ping comes after whatever it still had to do.
    tool.Send(server, Words({1, kMagic}));
    EXPECT_TRUE(RunUntil([&] {
        while (const auto answer = tool.Receive()) {
            if (answer->bytes == Words({0, kMagic})) {
                return true;
            }
        }
        return false;
    }));
    ExpectPanelServed(*panel);
}

TEST_F(DoorTest, ThePingPortsSurviveMutatedPingsAndPongs)
{
    // A device that the frame pings, so that its pongs reach the socket that the frame pings from.
    os::sim::LanPeer device("127.0.0.50", TestPanel::kPingPort);
    std::optional<os::sim::Endpoint> pinger;
    device.OnReceive([&](const os::sim::Datagram& ping) { pinger = ping.from; });
    panel->Set(System(SystemKeyword::IAm), Pack(2, 0, 0, 0, 0, 1, device.Local().address, 0x10, "DEV",
                                                os::sim::FrameAddress(), U32(0), 0));
    ASSERT_TRUE(RunUntil([&] { return pinger.has_value(); }, 2000));

    const os::sim::Endpoint fastPort{os::sim::FrameAddress(), JX48_PING_PORT};
    const Bytes ping = Pack(U16(11), 0xEA, 0x30, 0x01, 0x33, U16(77), device.Local().address, 1);
    const Bytes pong = Pack(U16(11), 0xEA, 0x30, 0x01, 0x33, U16(78), device.Local().address, 0);
    os::sim::LanPeer stranger("127.0.0.51");
    for (int round = 0; round < Fuzz::Rounds(800); ++round) {
        const bool toFastPort = fuzz.OneIn(2);
        stranger.Send(toFastPort ? fastPort : *pinger, fuzz.Mutate(toFastPort ? ping : pong));
        if (fuzz.OneIn(16)) {
            RunFields(1);
        }
        while (stranger.Receive()) {
        }
    }
    RunFields(2);
    while (stranger.Receive()) {
    }
    Locked([&] {
        stranger.Send(fastPort, Pack(U16(11), 0xEA, 0x30, 0x01, 0x33, U16(5), stranger.Local().address, 1));
        EXPECT_EQ(stranger.Receive().value().bytes,
                  Pack(U16(11), 0xEA, 0x30, 0x01, 0x33, U16(5), os::sim::FrameAddress(), 0));
    });
    EXPECT_TRUE(CDeviceTable::GetInstance()->DeviceExists(device.Local().address));
    ExpectPanelServed(*panel);
}

// The answer to a ping as a keyword goes to the address in it; one that names none has nobody to answer.
TEST_F(DoorTest, APingThatNamesNoSenderGoesUnanswered)
{
    os::sim::LanPeer named("127.0.0.41", TestPanel::kPanelPort);
    panel->Event(System(SystemKeyword::DDPing), U16(77), U32(0), 1);
    panel->Event(System(SystemKeyword::DDPing), U16(78), named.Local().address, 1);
    RunFields(1);
    EXPECT_EQ(named.Pending(), 1U);
}

TEST_F(DoorTest, TheLanIntroductionsSurviveMutatedValues)
{
    const std::uint32_t self = panel->Address();
    const Bytes identity =
        Pack(2, 0, 0, 0, 0, 1, os::inet_addr("10.1.0.1"), 0x10, "CP", os::sim::FrameAddress(), U32(0), 0);
    const struct
    {
        ArgClass argClass;
        SystemKeyword keyword;
        Bytes value;
    } valid[] = {
        {ArgClass::Absolute, SystemKeyword::IAm, identity},
        {ArgClass::Absolute, SystemKeyword::IAmReady, identity},
        {ArgClass::Event, SystemKeyword::ITry, identity},
        {ArgClass::Absolute, SystemKeyword::ITry, {}},
        {ArgClass::Event, SystemKeyword::ConnectMF, Pack(self, 0x10, "CP")},
        {ArgClass::Event, SystemKeyword::AttachCP, Pack(self, 0x30)},
        {ArgClass::Event, SystemKeyword::DialMF, Pack(self)},
        {ArgClass::Event, SystemKeyword::DDPing, Pack(U16(77), os::inet_addr("10.1.0.2"), 1)},
        {ArgClass::Event, SystemKeyword::DDPing, Pack(U16(78), os::inet_addr("10.1.0.3"), 0)},
        {ArgClass::Event, SystemKeyword::SetDeviceName, Pack("MAIN")},
    };
    // Logged by design, once for each message: a wrong introduction, one that claims the frame's own
    // address, and a connection in the name of a device that never introduced itself.
    // A device at an address that cannot be pinged is reported once.
    for (const char* expected :
         {"in IAmCommand()", "cmd wrong", "in ReportConflict()", "SYSTEM_ERROR", "in GetApplicationNr()",
          "anonymous panel connected", "in ReportPingFailure()", "SendPing sendTo failed", "funcVal = -1"}) {
        AllowError(expected);
    }
    panel->Connect();
    for (int round = 0; round < Fuzz::Rounds(600); ++round) {
        const auto& message = valid[fuzz.Below(static_cast<int>(std::size(valid)))];
        Bytes value = fuzz.Mutate(message.value);
        value.resize(std::min<std::size_t>(value.size(), 250));
        panel->Send(fuzz.OneIn(8) ? static_cast<ArgClass>(fuzz.Below(8)) : message.argClass,
                    System(message.keyword), value);
        // A connection in the name of an unknown device waits for its introduction first.
        RunFields(message.keyword == SystemKeyword::ConnectMF ? 21 : fuzz.Below(2));
    }
    RunSeconds(2);
    panel->Forget();
    panel->Set(System(SystemKeyword::ITry));
    EXPECT_TRUE(panel->Await(System(SystemKeyword::IAm)));
    ExpectPanelServed(*panel);
}

TEST_F(DoorTest, TheHostQueueSurvivesMutatedMessages)
{
    FrameworkPeer framework;
    framework.Connect();
    const auto message = [](wire::HapType type, wire::HapCode code, std::uint8_t session,
                            const Bytes& params) {
        Bytes bytes;
        wire::AppendHapMessage(bytes,
                               {.id = 7 | wire::kHapIdReply | wire::kHapIdFramework,
                                .session = session,
                                .type = type,
                                .code = code,
                                .flags = wire::kHapTypeValid | wire::kHapSessionValid},
                               params);
        return bytes;
    };
    Bytes service(wire::kHapFrameworkIdentity.begin(), wire::kHapFrameworkIdentity.end());
    service.resize(wire::kHapServiceRequestSize);
    const Bytes read = Encode({ArgClass::Read, kPhase, {}});
    std::vector<Bytes> valid = {
        message(wire::HapType::Admin, wire::HapCode::RequestService, 0, service),
        message(wire::HapType::Admin, wire::HapCode::RemoteTickle, 0,
                Pack(wire::HapClockForm::Ticks, U32(5))),
        message(wire::HapType::Admin, wire::HapCode::SetSystemClock, 0, Pack(U32(1000), U32(2000))),
        message(wire::HapType::Admin, wire::HapCode::TerminateService, 0, {}),
        message(wire::HapType::Config, wire::HapCode::ProtocolsReply, 0, Pack(U16(2), "/tally/serial", "x")),
        message(wire::HapType::Config, wire::HapCode::SessionReply, 3, Pack(U32(0), 3)),
        message(wire::HapType::Config, wire::HapCode::ActivateSession, 3, {}),
        message(wire::HapType::Config, wire::HapCode::DeactivateSession, 3, {}),
        message(wire::HapType::Config, wire::HapCode::TerminateSession, 3, {}),
        message(wire::HapType::Ascii, wire::HapCode::None, 1, Pack(3, 0, 1, 2)),
        message(wire::HapType::Keyword, wire::HapCode::None, 1, read),
        message(wire::HapType::Mpk, wire::HapCode::None, 1, read),
        message(wire::HapType::Other, wire::HapCode::None, 2, Pack(1, 2, 3)),
    };
    // Two host messages in one queue message.
    Bytes pair = valid[1];
    pair[wire::kHapMoreFollowsOffset] = 1;
    pair.insert(pair.end(), valid[10].begin(), valid[10].end());
    valid.push_back(pair);

    AllowUnknownKeywords(*this);
    framework.silent = fuzz.OneIn(2);
    for (int round = 0; round < Fuzz::Rounds(400); ++round) {
        Bytes bytes = fuzz.Mutate(valid[fuzz.Below(static_cast<int>(valid.size()))]);
        if (bytes.empty()) {
            continue;  // a queue carries no empty message
        }
        bytes.resize(std::min<std::size_t>(bytes.size(), wire::kToHostQueueMessageSize));
        framework.SendQueueMessage(bytes);
    }
    framework.silent = false;
    framework.received.clear();
    framework.Connect();
    EXPECT_FALSE(framework.Received(wire::HapCode::RequestServiceReply).empty());
    ExpectPanelServed(*panel);
}

// A device session that the application has opened: the external keyer's, whose device reports its modes.
TEST_F(DoorTest, ADeviceSessionSurvivesMutatedDataFromItsDevice)
{
    constexpr _TCmdDestObj kKeyer{Cd::PP, kFirstExternKeyCo};
    FrameworkPeer framework;
    framework.Connect();
    panel->Set({kKeyer, ExternKeyKeyword::PortNumber}, 3);
    panel->Set({kKeyer, ExternKeyKeyword::ExtKeyerType}, 0, 1, "dsk9");
    const FrameworkPeer::Session* device = framework.AwaitSession("/dsk/dsk9");
    ASSERT_NE(device, nullptr);
    const std::uint8_t session = device->number;
    const std::vector<Bytes> valid = {
        Pack(kExtKeyBlockMark, ExtKeyBlock::KeyMode, _TExternKey::ChromaKey, 1, 0, 0, 0),
        Pack(kExtKeyBlockMark, ExtKeyBlock::Mask, 1, 0),
        Pack(kExtKeyBlockMark, ExtKeyBlock::Fader, U16(100), U16(10), 1, U16(200), U16(10), 1),
    };
    // A block without its mark is reported, once for each.
    AllowError("FALSE");
    for (int round = 0; round < Fuzz::Rounds(300); ++round) {
        Bytes data = fuzz.Mutate(valid[fuzz.Below(static_cast<int>(valid.size()))]);
        data.resize(std::min<std::size_t>(data.size(), 400));
        if (fuzz.OneIn(5)) {
            framework.SendKeywords(session,
                                   Encode({ArgClass::Read, {kKeyer, ExternKeyKeyword::KeyMode}, data}));
        } else {
            framework.SendData(session, data);
        }
    }
    framework.SendData(session,
                       Pack(kExtKeyBlockMark, ExtKeyBlock::KeyMode, _TExternKey::LuminanceKey, 0, 0));
    EXPECT_EQ(panel->Read({kKeyer, ExternKeyKeyword::KeyMode}), _TExternKey::LuminanceKey);
    framework.SendData(session, valid[0]);
    EXPECT_EQ(panel->Read({kKeyer, ExternKeyKeyword::KeyMode}), _TExternKey::ChromaKey);
    EXPECT_EQ(ShellValue("CheckState"), CVideoState::GetInstance()->GetObjectCount());
    ExpectPanelServed(*panel);
}

class StartDoorTest : public UnbootedFrameTest
{
protected:
    Fuzz fuzz;
};

// While the frame makes itself known, another station answers each of its calls with a mutated introduction.
TEST_F(StartDoorTest, TheIntroductionSurvivesMutatedAnswers)
{
    EthernetAddress frame{};
    os::sysEnetAddrGet(0, frame.data());
    EthernetAddress other = frame;
    other.back() ^= 0x55;
    os::sim::LanPeer twin("127.0.0.30", TestPanel::kPanelPort);
    twin.Join(os::inet_addr("239.0.0.0"));
    const Bytes answer = Pack(other, twin.Local().address, 0x72, "TWIN");
    twin.OnReceive([&](const os::sim::Datagram& call) {
        const auto keyword = fuzz.OneIn(3) ? SystemKeyword::ITry : SystemKeyword::IAm;
        twin.Send(call.from, fuzz.Mutate(SystemDatagram(AC_ABSOLUTE, keyword, answer)));
    });
    // A mutation may claim the frame's own address, which is reported and silences the frame by design.
    for (const char* expected :
         {"cmd wrong", "in IAmCommand()", "in ReportConflict()", "Address conflict", "send failed"}) {
        AllowError(expected);
    }
    AllowUnknownKeywords(*this);
    Boot(Stage::Started);
    // While it is alone, the frame goes on calling.
    RunSeconds(Fuzz::Rounds(3));
    if ((os::sysErrorBitsGet() >> os::kErrorBitAddressConflict & 1) == 0) {
        ExpectPanelServed(*panel);
    }
}

constexpr Target Editor(AtlEditorKeyword keyword)
{
    return {kAtlEditorAddress, keyword};
}

// Starts an edit timeline of no memory and gives its id, or 0 when none is answered.
std::uint32_t StartEdit(TestPanel& panel)
{
    constexpr int kNoMemory = 255;
    const std::vector<Bytes> answers = panel.Ask(
        {ArgClass::Absolute, Editor(AtlEditorKeyword::AtlEditStart), Pack(kNoMemory, kNoMemory, kNoMemory)},
        Editor(AtlEditorKeyword::AtlEdit));
    return answers.size() == 1 ? ByteReader(answers.front()).U32() : 0;
}

// The edit-list editor's requests, each from a valid one: the editor's task serves them one by one.
TEST_F(DoorTest, TheEditListEditorSurvivesMutatedRequests)
{
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    const std::uint32_t atl = StartEdit(*panel);
    ASSERT_NE(atl, 0U);
    const std::vector<Bytes> data =
        panel->Ask({ArgClass::Read, Editor(AtlEditorKeyword::TrackDataRequest),
                    Pack(U32(atl), 0, U32(kAll), U32(kAll), U32(kAll), U32(kAll), U16(1), U32(kAll))},
                   Editor(AtlEditorKeyword::TrackData));
    ASSERT_FALSE(data.empty());
    ByteReader reader(data.front());
    reader.Skip(4 + 2);
    const std::uint32_t track = reader.U32();
    using Kw = AtlEditorKeyword;
    const std::vector<Message> valid = {
        {ArgClass::Absolute, Editor(Kw::AtlEditStart), Pack(255, 255, 255)},
        {ArgClass::Absolute, Editor(Kw::AtlEditStop), Pack(U32(atl))},
        {ArgClass::Absolute, Editor(Kw::AtlTapeMotion), Pack(U32(atl), 1, I16(0))},
        {ArgClass::Absolute, Editor(Kw::AtlTapePreset), Pack(U32(atl), 1, U32(0))},
        {ArgClass::Absolute, Editor(Kw::TrackInsertKeyframe),
         Pack(U32(atl), 0, 4, U32(25), U32(10), U16(1), U32(track))},
        {ArgClass::Absolute, Editor(Kw::TrackInsertLoop),
         Pack(U32(atl), U32(3), U16(1), U32(track), U32(1), U32(2))},
        {ArgClass::Absolute, Editor(Kw::TrackInsertObject),
         Pack(U32(atl), 0, 12, U32(10), U16(1), U32(track))},
        {ArgClass::Absolute, Editor(Kw::TrackClipRange),
         Pack(U32(kAll), 0, U32(kAll), U32(kAll), U32(0), U32(2), U16(1), U32(track))},
        {ArgClass::Absolute, Editor(Kw::TrackAddChild),
         Pack(U32(atl), U32(track), "LOOP", U32(track), U32(atl), 0)},
        {ArgClass::Absolute, Editor(Kw::TrackDeleteObject), Pack(U32(atl), U32(1), U16(1), U32(track))},
        {ArgClass::Absolute, Editor(Kw::AtlCursorIndex), Pack(U32(atl), U32(1))},
        {ArgClass::Read, Editor(Kw::TrackObjectDetails), Pack(U32(atl), U16(1), U32(track), U16(1), U32(1))},
        {ArgClass::Read, Editor(Kw::TrackRequest), Pack(U32(kAll), U16(1), U32(kAll))},
        {ArgClass::Read, Editor(Kw::TrackDataRequest),
         Pack(U32(atl), 3, U32(kAll), U32(kAll), U32(kAll), U32(kAll), U16(1), U32(kAll))},
    };
    // A request that does not decode is reported with its parser; one of a keyword the editor lacks as such.
    for (const char* report :
         {"atl_editor_requests.cpp line", "illegal message format", "parser", "keyword not supported"}) {
        AllowError(report);
    }
    AllowUnknownKeywords(*this);
    for (int round = 0; round < Fuzz::Rounds(300); ++round) {
        Message message = valid[fuzz.Below(static_cast<int>(valid.size()))];
        message.value = fuzz.Mutate(message.value);
        message.value.resize(std::min<std::size_t>(message.value.size(), 1200));
        if (fuzz.OneIn(8)) {
            message.target.keyword = static_cast<std::uint8_t>(fuzz.Below(64));
        }
        if (fuzz.OneIn(8)) {
            message.argClass = static_cast<ArgClass>(fuzz.Below(8));
        }
        panel->SendRun({message});
        if (fuzz.OneIn(6)) {
            RunFields(1 + fuzz.Below(3));
        }
        panel->Forget();
    }
    RunFields(10);
    // A new edit starts and answers its track; the state stays sound and survives a start.
    EXPECT_NE(StartEdit(*panel), 0U);
    EXPECT_EQ(ShellValue("CheckState"), CVideoState::GetInstance()->GetObjectCount());
    RunSeconds(2);
    Restart();
    EXPECT_NE(StartEdit(*panel), 0U);
    ExpectPanelServed(*panel);
}

// The session of each outside device that a serial line connects: its type and port keywords, the protocol
// that the framework opens, and what its device says, as the devices' own tests have it.
struct DeviceLine
{
    const char* name;
    Target type;  // keyword 0 when the object has a fixed type
    Target port;
    const char* typeName;
    const char* protocol;
    std::vector<Bytes> valid;
};

std::vector<DeviceLine> DeviceLines()
{
    return {
        {"aux panel",
         {kAuxCpCd, 1, AuxCpKeyword::Type},
         {kAuxCpCd, 1, AuxCpKeyword::Port},
         "keys",
         "/auxcp/keys",
         {{2, 10, 2, 10}, {3, 0, 1, 0}, {3, 0, 0, 1}}},
        {"automation",
         {kAutomationCd, 1, AutomationKeyword::Type},
         {kAutomationCd, 1, AutomationKeyword::Port},
         "avor_v652",
         "/autoctl/avor_v652",
         {{0x02, 0x02, 0x00, 0x01, 0xFF}, {1, 0, 0, 1, 2, 3}}},
        {"audio mixer",
         {kEsamAddress, EsamKeyword::Type},
         {kEsamAddress, EsamKeyword::Port},
         "esam",
         "/esam/esam",
         {{2, 1, 0}, {3, 0, 1, 2, 3}}},
        {"outside aux buses",
         {kExtAuxBusSession, ExtAuxBusKeyword::Type},
         {kExtAuxBusSession, ExtAuxBusKeyword::Port},
         "router",
         "/auxbus/router",
         {{0x15, 0x17, 3, 1, 'S', 'R', 'C'}, {0x1A, 5, 1, 2}, {0x22, 1, 5, 'L', 'E', 'V', '5'}}},
        {"pbus",
         {kPBusCd, 1, PBusKeyword::Type},
         {kPBusCd, 1, PBusKeyword::Port},
         "bus",
         "/pbus/bus",
         {{2, 1, 0}, {3, 0, 1}}},
        {"display", {}, {kUmdAddress, UmdKeyword::Port}, "", "/umd/umd3a", {{2, 1, 0}, {3, 0, 1}}},
        {"editor",
         {kVsdCtlCd, 2, VsdCtlKeyword::Type},
         {kVsdCtlCd, 2, VsdCtlKeyword::Port},
         "jx48",
         "/vsd/jx48",
         {{8, 0x27, 1, 1, 1, 5, 0, 0, 0}, {8, 0x63, 1, 1, 1}}},
        {"router names",
         {kXBarAddress, XBarKeyword::Type},
         {kXBarAddress, XBarKeyword::Port},
         "identnrx_drv_v689",
         "/xbar/identnrx_drv_v689",
         {{3, 5, 0, 'C', 'A', 'M', '1'}, {3, 5, 0}}},
        {"VTR emulation",
         {kVtrEmulationCd, 1, VtrEmuKeyword::Type},
         {kVtrEmulationCd, 1, VtrEmuKeyword::Port},
         "sample",
         "/vtremu/sample",
         {{3, 1, 1}, {3, 2, 0x21, 1}, {2, 0x11}}},
        {"outside DVE",
         {kExtDveCd, 1, ExtDveKeyword::Type},
         {kExtDveCd, 1, ExtDveKeyword::Port},
         "unit",
         "/dve/unit",
         {{2, 3}, {3, 9, 0}}},
        {"outside DVE's panel",
         {kExtDveCd, 1, ExtDveKeyword::CtrlType},
         {kExtDveCd, 1, ExtDveKeyword::CtrlPort},
         "unit",
         "/auxctl/unit",
         {{0x08, 0x27, 0x10, 3, 1, 6, 0, 0, 0}, {0x08, 0x63, 0x13, 2, 12}}},
        {"VTR control",
         {kVtrCtlCd, 1, VtrCtlKeyword::Type},
         {kVtrCtlCd, 1, VtrCtlKeyword::Port},
         "odetics_v687",
         "/vtr/odetics_v687",
         {{9, 4, 0x05, 0, 0, 0x80},
          {9, 6, 3},
          {3, 1, 1, 0, 1, 0, 0, 1, 0, 1},
          {3, 2, 0x10, 0x20, 0x30, 0x05, 0x11, 0x21, 0x31, 0x06, 0, 0, 1, 2}}},
    };
}

// What every outside device sends on its serial line comes to its object through its session: each gets
// mutated messages, and afterwards its session still runs, its object answers, and the state is sound. (The
// mirror is left out: a start creates none.)
TEST_F(DoorTest, EveryDeviceSessionSurvivesMutatedDataFromItsDevice)
{
    FrameworkPeer framework;
    framework.Connect();
    // Devices that carry keyword commands reach any object, and a mutated command names what does not exist
    // or does not parse.
    AllowUnknownKeywords(*this);
    for (const char* report : {"ReportMissing()", "parse msg error", "parser error"}) {
        AllowError(report);
    }
    for (const DeviceLine& line : DeviceLines()) {
        SCOPED_TRACE(line.name);
        if (line.type.keyword != 0) {
            panel->Set(line.type, std::uint8_t{0}, std::uint8_t{1}, line.typeName);
        }
        panel->Set(line.port, 2);
        const FrameworkPeer::Session* session = framework.AwaitSession(line.protocol);
        ASSERT_NE(session, nullptr);
        const std::uint8_t number = session->number;
        for (int round = 0; round < Fuzz::Rounds(60); ++round) {
            const Bytes& valid =
                line.valid[static_cast<std::size_t>(fuzz.Below(static_cast<int>(line.valid.size())))];
            Bytes data = fuzz.Mutate(valid);
            data.resize(std::min<std::size_t>(data.size(), 400));
            framework.SendData(number, data);
            if (fuzz.OneIn(8)) {
                RunFields(1 + fuzz.Below(3));
            }
        }
        RunFields(5);
        EXPECT_NE(framework.AwaitSession(line.protocol), nullptr);
        EXPECT_EQ(ShellValue("CheckState"), CVideoState::GetInstance()->GetObjectCount());
        panel->Set(line.port, 0);
        framework.Settle();
    }
    ExpectPanelServed(*panel);
    RunSeconds(2);
    Restart();
    ExpectPanelServed(*panel);
}

}  // namespace
}  // namespace mixer
