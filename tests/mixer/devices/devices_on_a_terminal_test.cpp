// The outside devices against the real frame on real time: a panel on the host's sockets sets them up, and
// each device speaks on a terminal of the frame's serial ports, through the real plug-ins where the frame has
// them and through the sample plug-in, which frames every message with a length byte, where it has none.
#include "mixer/core/feedback/warning_target.h"
#include "mixer/devices/audio_mixer/ext_esam2.h"
#include "mixer/devices/automation/ext_automation_control.h"
#include "mixer/devices/aux_panel/aux_cp.h"
#include "mixer/devices/editor/vsd_ctl.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_com.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/devices/gpi/gpi.h"
#include "mixer/devices/gpi/gpi_functions.h"
#include "mixer/devices/gpo/gpo.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/devices/router_ident/xbar.h"
#include "mixer/devices/umd/umd.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "support/frame_process.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"
#include "support/terminal.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <span>
#include <thread>

namespace mixer {
namespace {

using test::Bytes;
using test::Curl;
using test::HostFile;
using test::Message;
using test::Pack;
using test::Target;
using test::Terminal;
using testing::HasSubstr;

class DevicesOnATerminal : public test::FrameOnTerminals
{
protected:
    DevicesOnATerminal() : FrameOnTerminals(SAMPLE_PLUGIN) {}

    // The first start, with `environment` as the root's environ.ini.
    void Start(const std::string& environment = "")
    {
        if (!environment.empty()) {
            std::ofstream(Root() + "/flash/environ.ini") << "device:JX48 MAINFRAME\n\n" << environment;
        }
        Restart();
    }

    // The frame again on the same root, and the panel connected to it.
    void Restart()
    {
        std::vector<std::string> options{"--tftp-port", TftpPort()};
        options.insert(options.end(), frameOptions.begin(), frameOptions.end());
        StartFrame(options);
    }

    Bytes Value(Target target, const Bytes& selector = {})
    {
        panel->Send({test::ArgClass::Read, target, selector});
        const std::optional<Message> answer = AwaitMessage(target);
        return answer ? answer->value : Bytes{};
    }

    // The next message for `target`. Most come at once; one that does not is given some seconds of the
    // frame's own, which a busy host that holds the frame up does not use up.
    std::optional<Message> AwaitMessage(Target target)
    {
        std::optional<Message> message = panel->Await(target, kAnswerSeconds * 1000);
        if (!message) {
            frame->Within(kAnswerSeconds, [&] {
                message = panel->Await(target, test::FrameProcess::kGlanceMs);
                return message.has_value();
            });
        }
        return message;
    }

    // Until `target` reads `value`, for some seconds of the frame's own.
    bool Becomes(Target target, const Bytes& value)
    {
        return frame->Within(kAnswerSeconds, [&] {
            if (Value(target) == value) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(test::FrameProcess::kGlanceMs));
            return false;
        });
    }

    // Until the frame's session list shows the object's session running; the framework counts as ready some
    // tickles after its start.
    bool AwaitActive(const std::string& object)
    {
        return frame->Within(kSessionStartSeconds, [&] {
            const std::string list = frame->Shell("ShowRseSessions");
            for (std::size_t at = list.find(" " + object + " "); at != std::string::npos;
                 at = list.find(" " + object + " ", at + 1)) {
                const std::size_t end = list.find('\n', at);
                if (list.substr(at, end - at).find("ACTIVATED") != std::string::npos) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(test::FrameProcess::kGlanceMs));
            return false;
        });
    }

    // Waits for a terminal to hear what a session sends first, on the frame's own time: the framework counts
    // as ready two of its tickles after its start, and only then do sessions start.
    bool AwaitStart(Terminal& line, const Bytes& bytes, int seconds = kSessionStartSeconds)
    {
        return frame->Within(seconds, [&] { return line.AwaitRaw(bytes, test::FrameProcess::kGlanceMs); });
    }
    bool AwaitStartFrame(Terminal& line, const Bytes& prefix)
    {
        return frame->Within(kSessionStartSeconds,
                             [&] { return line.Await(prefix, test::FrameProcess::kGlanceMs).has_value(); });
    }

    // The environment file on the RAM disk once it holds each of `lines`: the frame writes it when the
    // changes have come to rest for a second of its own.
    std::string EnvironmentFileWith(std::span<const char* const> lines)
    {
        constexpr int kRestSeconds = 5;
        std::string file;
        frame->Within(kRestSeconds, [&] {
            file = HostFile(Root() + "/ramdisk/environ.ini");
            if (std::ranges::all_of(lines, [&](const char* line) { return file.find(line) != file.npos; })) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(test::FrameProcess::kGlanceMs));
            return false;
        });
        return file;
    }

    static constexpr int kSessionStartSeconds = 20;
    static constexpr int kAnswerSeconds = 5;

    static std::string TftpPort() { return std::to_string(20'000 + getpid() % 20'000); }

    // Added to the frame's command line at each start.
    std::vector<std::string> frameOptions;
};

// The automation plug-in's blocks: start byte, length, type, code and data, and a checksum that makes their
// sum zero. Every block is acknowledged with one byte.
Bytes Block(const Bytes& body)
{
    Bytes block{0x02, static_cast<std::uint8_t>(body.size())};
    block.insert(block.end(), body.begin(), body.end());
    block.push_back(static_cast<std::uint8_t>(-std::accumulate(body.begin(), body.end(), 0)));
    return block;
}

const Bytes kAck{0x06};
const Bytes kInitRequest{0x02, 0x02, 0x00, 0x01, 0xFF};

constexpr Target Input(int input, InputKeyword keyword)
{
    return {Cd::Input, input, keyword};
}

struct DeviceSetting
{
    Target target;
    Bytes value;
};

// One environment setting or more of each device that has them.
std::vector<DeviceSetting> DeviceSettings()
{
    return {
        {{kAuxCpCd, 1, AuxCpKeyword::Port}, Pack(3)},
        {{kAutomationCd, 1, AutomationKeyword::Port}, Pack(4)},
        {{kPBusCd, 1, PBusKeyword::Port}, Pack(5)},
        {{kXBarAddress, XBarKeyword::Port}, Pack(6)},
        {{kExtAuxBusSession, ExtAuxBusKeyword::Port}, Pack(1)},
        {{kEsamAddress, EsamKeyword::Port}, Pack(2)},
        {{kUmdAddress, UmdKeyword::Port}, Pack(3)},
        {{kVsdCtlCd, 3, VsdCtlKeyword::Port}, Pack(5)},
        {{kExtDveCd, 1, ExtDveKeyword::Port}, Pack(7)},
        {{kExtDveCd, 2, ExtDveKeyword::CtrlDelay}, Pack(4)},
        {{kGpiCd, 3, GpiKeyword::Edge}, Pack(std::uint8_t{TEnvGpi::Falling})},
        {{kGpoCd, 2, GpoKeyword::PulseDuration}, Pack(12)},
        {{kEsamAddress, EsamKeyword::Bus}, Pack(std::uint8_t{Cd::ME2})},
        {{kExtDveCd, 1, ExtDveKeyword::KeyBusCoupled}, Pack(1)},
        {{kVtrEmulationCd, 2, VtrEmuKeyword::Port}, Pack(8)},
    };
}

// Some of them as the environment file writes them.
const char* const kEnvironmentLines[] = {"[AUXCP1]\r\nType=None\r\nPort=3\r\n",
                                         "[AUTO_CTRL1]\r\nType=None\r\nPort=4\r\n",
                                         "[XBarIdent]\r\nType=None\r\nPort=6\r\n",
                                         "[VSDCTL3]\r\nType=None\r\nPort=5\r\n",
                                         "[GPI3]\r\nEdge=Falling\r\n",
                                         "ExtAuxBus3=7\r\n",
                                         "Display6Assign=0x0020\r\n"};

constexpr Target kMe1Program{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};

constexpr Target Automation(AutomationKeyword keyword, int co = 1)
{
    return {kAutomationCd, co, keyword};
}

TEST_F(DevicesOnATerminal, AnAutomationScriptSwitchesACrosspointAndHearsItAndAPortConflictIsAsked)
{
    Start();
    const auto line = OpenTerminal(2);
    Set(Automation(AutomationKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "avor_v652");
    Set(Automation(AutomationKeyword::Port), 2);
    ASSERT_TRUE(AwaitStart(*line, kInitRequest)) << frame->Shell("ShowRseSessions") << frame->Output();
    line->Write(kAck);

    // Bank 1's program bus is followed, reported as it stands, and then switched to input 12.
    line->Write(Block({1, 3, 1, 0, 1}));
    EXPECT_TRUE(line->AwaitRaw(kAck));
    EXPECT_TRUE(line->AwaitRaw({0x02, 5, 1, 2, 1, 0}));
    line->Write(kAck);
    line->Write(Block({1, 1, 1, 0, 12}));
    EXPECT_TRUE(line->AwaitRaw(kAck));
    EXPECT_TRUE(line->AwaitRaw({0x02, 5, 1, 2, 1, 0, 12})) << "the crosspoint's report";
    line->Write(kAck);
    EXPECT_EQ(Value(kMe1Program), Pack(_TVideoInputNumber{12}));

    // The second automation link asks for the port of the first, and takes it on Confirm.
    Set(Automation(AutomationKeyword::Type, 2), std::uint8_t{0}, std::uint8_t{1}, "avor_v652");
    panel->Send({test::ArgClass::Absolute, Automation(AutomationKeyword::Port, 2), Pack(2)});
    const std::optional<Message> dialog = panel->Await({kWarningTarget, WarningKeyword::WarningDialog});
    ASSERT_TRUE(dialog);
    EXPECT_THAT(std::string(dialog->value.begin(), dialog->value.end()), HasSubstr("Port Conflict"));
    EXPECT_EQ(Value(Automation(AutomationKeyword::Port, 2)), Bytes{0})
        << "the old port stays until confirmed";

    Set({kWarningTarget, WarningKeyword::WarningDialogOn}, true);
    Set(Automation(AutomationKeyword::Port, 2), 2);
    EXPECT_EQ(Value(Automation(AutomationKeyword::Port, 2)), Bytes{2});
    EXPECT_EQ(Value(Automation(AutomationKeyword::Port)), Bytes{0});
    EXPECT_TRUE(AwaitStart(*line, kInitRequest)) << "the link starts again for the second";
}

// A host that stalls the frame for longer than a session's start is given holds the frame's clock too: the
// session set up just before the stall starts once the frame runs again, and serves.
TEST_F(DevicesOnATerminal, ASessionSetUpJustBeforeTheHostStallsTheFrameStartsWhenTheFrameRunsAgain)
{
    Start();
    const auto line = OpenTerminal(2);
    Set(Automation(AutomationKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "avor_v652");
    Set(Automation(AutomationKeyword::Port), 2);
    // A second into the wait for the session, the host stalls the frame for longer than the wait is given.
    std::thread host([this] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        frame->Signal(SIGSTOP);
        std::this_thread::sleep_for(std::chrono::seconds(kSessionStartSeconds + 5));
        frame->Signal(SIGCONT);
    });
    const bool started = AwaitStart(*line, kInitRequest);
    host.join();
    ASSERT_TRUE(started) << frame->Shell("ShowRseSessionsExt") << frame->Output();
    line->Write(kAck);
    line->Write(Block({1, 3, 1, 0, 1}));
    EXPECT_TRUE(line->AwaitRaw(kAck));
    EXPECT_TRUE(line->AwaitRaw({0x02, 5, 1, 2, 1, 0})) << "bank 1's program bus as it stands";
}

// The router plug-in names the inputs that a router output feeds; the external aux buses, through the sample
// plug-in, send a selection to the router and show what the router reports.
TEST_F(DevicesOnATerminal, TheRouterNamesItsInputsAndAnExternalAuxBusFollowsItsReport)
{
    Start();
    for (const int input : {3, 4}) {
        Set(Input(input, InputKeyword::IdentXBarOutput), std::uint16_t{5});
        Set(Input(input, InputKeyword::IdentXBarLevel), std::uint16_t{0});
        Set(Input(input, InputKeyword::IdentXBarActive), 1);
    }
    const auto router = OpenTerminal(3);
    Set({kXBarAddress, XBarKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "identnrx_drv_v689");
    Set({kXBarAddress, XBarKeyword::Port}, 3);
    ASSERT_TRUE(AwaitActive("XBarIdent")) << frame->Shell("ShowRseSessions");
    // The router answers the plug-in's request for all names, which comes some seconds after the start.
    EXPECT_TRUE(AwaitStart(*router, {0xBE}, 45));
    router->Write({0x95, 5, 'C', 'A', 'M', '5'});
    const bool named = frame->Within(kAnswerSeconds, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return Value(Input(3, InputKeyword::VideoIdent)) == Pack("CAM5");
    });
    EXPECT_TRUE(named) << frame->Shell("ShowState \"XBarIdent\"") << frame->Shell("ShowRseSessionsExt");
    EXPECT_EQ(Value(Input(4, InputKeyword::VideoIdent)), Pack("CAM5"));

    const auto buses = OpenTerminal(4);
    Set({kExtAuxBusSession, ExtAuxBusKeyword::Type}, std::uint8_t{0}, std::uint8_t{1}, "sample");
    Set({kExtAuxBusSession, ExtAuxBusKeyword::Port}, 4);
    ASSERT_TRUE(AwaitStartFrame(*buses, {0x10, 15})) << frame->Shell("ShowRseSessions");
    // One level above the first, three inputs, ten outputs.
    for (const Bytes& reply : {Bytes{0x11, 1}, Bytes{0x12, 1}, Bytes{0x13, 3}, Bytes{0x14, 10}}) {
        buses->Send(reply);
    }
    // Half a second of the frame's own for the plug-in to take them.
    ASSERT_TRUE(frame->AwaitFields(25));
    Set({kExtAuxBusSession, ExtAuxBusKeyword::Output}, std::uint8_t{0}, std::uint8_t{5});
    Set({kExtAuxBusSession, ExtAuxBusKeyword::Level}, std::uint8_t{0}, std::uint8_t{1});
    const Target bus{kExtAuxBusCd, kFirstExtAuxBusCo, ExtAuxBusComKeyword::SetRouter};
    Set(bus, std::uint32_t{3});
    EXPECT_TRUE(buses->Await({0x0B, 0, 5, 3, 1})) << "bus, output, source and level";

    buses->Send({0x1A, 5, 1, 2});
    const std::optional<Message> shown = AwaitMessage(bus);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->value, Bytes{2});
}

// The audio mixer follows ME1: input 5 carries audio source 3, whose channels are 0x11 and 0x22.
TEST_F(DevicesOnATerminal, ACutOnTheFollowedBankSendsTheAudioMixerItsMasksAndAnAutoItsTime)
{
    using Kw = EsamKeyword;
    Start();
    Set({kEsamAddress, Kw::Bus}, std::uint8_t{Cd::ME1});
    Set({kEsamAddress, Kw::Input}, std::uint8_t{4}, std::uint8_t{3});
    Set({kEsamAddress, Kw::AudioKanal}, std::uint8_t{2}, std::uint32_t{0x11}, std::uint32_t{0x22});
    const auto mixer = OpenTerminal(2);
    Set({kEsamAddress, Kw::Type}, std::uint8_t{0}, std::uint8_t{1}, "sample");
    Set({kEsamAddress, Kw::Port}, 2);
    ASSERT_TRUE(AwaitStartFrame(*mixer, {0x20, 0x12, 2})) << frame->Shell("ShowRseSessions");

    Set(kMe1Program, _TVideoInputNumber{5});
    EXPECT_TRUE(mixer->Await({0x21, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0}));
    panel->Send({test::ArgClass::Event, {Cd::ME1, BankCo::Transi, TransiKeyword::StartAuto}, Pack(0)});
    EXPECT_TRUE(mixer->Await({0x21, 3})) << "the auto's time";
}

// The editor speaks the native map of its type; a bank map sends its bank 1 to the frame's bank 2.
TEST_F(DevicesOnATerminal, AnEditorOnPortTwoStartsSwitchesTheMappedBankAndHearsTheAnswer)
{
    using Kw = VsdCtlKeyword;
    Start();
    const Target editor{kVsdCtlCd, 2, Kw::Enable};
    const auto line = OpenTerminal(2);
    Set(editor, 1);
    Set({kVsdCtlCd, 2, Kw::MeMapping}, std::uint8_t{1}, std::uint8_t{2});
    Set({kVsdCtlCd, 2, Kw::Type}, std::uint8_t{0}, std::uint8_t{1}, "jx48");
    Set({kVsdCtlCd, 2, Kw::Port}, 2);
    EXPECT_TRUE(AwaitStartFrame(*line, {9, 6, 1, 0, 0, 0, 0, 0x80})) << frame->Shell("ShowRseSessions");

    line->Send({8, 0x27, 1, 1, 1, 5, 0, 0, 0});
    EXPECT_TRUE(Becomes({Cd::ME2, BankCo::Crossbar, CrossbarKeyword::Program}, Pack(_TVideoInputNumber{5})));
    line->Send({8, 0x63, 1, 1, 1});
    EXPECT_TRUE(line->Await({8, 0x87, 1, 1, 1, 5})) << "bank 2 answers as the editor's 1";
}

// A map file for the second editor model, put on the flash by TFTP, is read at the next start: its good lines
// remap sources, each bad one is reported with its number.
TEST_F(DevicesOnATerminal, AnEditorMapFilePutByTftpRemapsASourceAtTheNextStart)
{
    using Kw = VsdCtlKeyword;
    Start();
    frame->Shell("tftpdDirectoryAdd \"/flash\"");
    const std::string map = Root() + "/qor100.map";
    std::ofstream(map) << "# the studio's own\nmap 9 -> 0x11  # camera 17\nmaps 1 2\nmap 80 1\nmap 0x\n";
    ASSERT_EQ(Curl({"--upload-file", map, "tftp://" + Address() + ":" + TftpPort() + "/flash/qor100.map"}),
              0);
    Restart();
    EXPECT_THAT(frame->Output(),
                testing::AllOf(HasSubstr("unknown keyword maps in line 3 (skipping line)"),
                               HasSubstr("index out of range (line 4)"), HasSubstr("parse error in line 5")));

    const auto line = OpenTerminal(2);
    Set({kVsdCtlCd, 2, Kw::Enable}, 1);
    Set({kVsdCtlCd, 2, Kw::MeMapping}, std::uint8_t{1}, std::uint8_t{2});
    Set({kVsdCtlCd, 2, Kw::Type}, std::uint8_t{0}, std::uint8_t{1}, "qor/model100");
    Set({kVsdCtlCd, 2, Kw::Port}, 2);
    ASSERT_TRUE(AwaitStartFrame(*line, {9})) << frame->Shell("ShowRseSessions");
    line->Send({8, 0x27, 1, 1, 1, 9, 0, 0, 0});
    EXPECT_TRUE(
        Becomes({Cd::ME2, BankCo::Crossbar, CrossbarKeyword::Program}, Pack(_TVideoInputNumber{0x11})))
        << "the editor's source 9 is input 17";
}

// Display 1 shows aux bus 5 and display 2 input 7, whose LED follows its tally.
TEST_F(DevicesOnATerminal, ADisplayShowsTheCentredIdentOfWhatAuxFiveCarriesAndItsLedFollowsTheTally)
{
    using Kw = UmdKeyword;
    Start();
    Set({kUmdAddress, Kw::Assign}, std::uint8_t{0}, std::uint16_t{0xE4});
    Set({kUmdAddress, Kw::Assign}, std::uint8_t{1}, std::uint16_t{0x07});
    Set({kUmdAddress, Kw::EnableTally}, 1);
    const auto line = OpenTerminal(4);
    Set({kUmdAddress, Kw::Port}, 4);
    ASSERT_TRUE(AwaitStartFrame(*line, {2, 4, 0x20, 3})) << frame->Shell("ShowRseSessions");

    // Text messages hold entries of display, eight characters and a zero; LED messages of display and LED
    // byte.
    const auto awaitEntry = [&](std::uint8_t kind, std::size_t size, const Bytes& entry) {
        return frame->Within(kAnswerSeconds, [&] {
            const std::optional<Bytes> message = line->Await({3, kind}, test::FrameProcess::kGlanceMs);
            for (std::size_t at = 3; message && at + size <= message->size(); at += size) {
                if (std::equal(entry.begin(), entry.end(), message->begin() + static_cast<long>(at))) {
                    return true;
                }
            }
            return false;
        });
    };
    Set({kAuxBusCd, 5, AuxKeyword::SetAux}, _TVideoInputNumber{7});
    EXPECT_TRUE(awaitEntry(0, 10, {0, ' ', ' ', 'I', 'N', '0', '7', ' ', ' ', 0}));
    Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, _TVideoInputNumber{7});
    EXPECT_TRUE(awaitEntry(1, 2, {1, 3})) << "input 7 on air";
}

// The general-purpose inputs and outputs, seen in the shell's simGPI and simGPO.
TEST_F(DevicesOnATerminal, TheContactsFireOnARisingEdgeAndTheOutputsFollowTallyEventAndPulse)
{
    Start();
    const Bytes selectFive{0x24, Cd::ME1, BankCo::Crossbar,
                           static_cast<std::uint8_t>(CrossbarKeyword::Program), 5};
    Set({kGpiCd, 1, GpiKeyword::Command}, selectFive);
    Set({kGpiCd, 1, GpiKeyword::Edge}, std::uint8_t{TEnvGpi::Rising});
    Set({kGpiCd, 1, GpiKeyword::Enable}, 1);
    Set({kGpiCd, 2, GpiKeyword::Function}, std::uint16_t{GpiFunction::FirstTransition});
    Set({kGpiCd, 2, GpiKeyword::Enable}, 1);
    Set(kMe1Program, _TVideoInputNumber{3});
    const auto program = [&] {
        const Bytes value = Value(kMe1Program);
        return value.empty() ? -1 : value.front();
    };
    // Each change comes within some fields; a host that holds the frame up holds its time as well.
    const auto soon = [&](const std::function<bool()>& condition, int seconds = 2) {
        return frame->Within(seconds, [&] {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return false;
        });
    };
    constexpr int kFieldsForAnEdge = 15;

    frame->Shell("simGPI = 1");
    EXPECT_TRUE(soon([&] { return program() == 5; })) << "a rising edge sends GPI 1's command";
    Set(kMe1Program, _TVideoInputNumber{3});
    frame->Shell("simGPI = 0");
    frame->AwaitFields(kFieldsForAnEdge);
    EXPECT_EQ(program(), 3) << "a falling edge sends nothing";
    frame->Shell("simGPI = 2");
    EXPECT_TRUE(soon([&] {
        return test::Unpack<std::int16_t>(Value({Cd::PP, BankCo::Transi, TransiKeyword::Transition})) > 0;
    })) << "GPI 2 starts PP's auto";

    const auto outputs = [&] {
        // "simGPO = 3 = 0x3"
        const std::string shown = frame->Shell("simGPO");
        const std::size_t value = shown.find("simGPO = ");
        return value == std::string::npos ? -1 : std::stoi(shown.substr(value + 9));
    };
    // Output 1 is static and toggles on each trigger; output 2 closes for a pulse of a hundred fields.
    Set({kGpoCd, 1, GpoKeyword::Enable}, 1);
    Set({kGpoCd, 1, GpoKeyword::Shape}, 1);
    panel->Send({test::ArgClass::Event, {kGpoCd, 1, GpoKeyword::Trigger}, {}});
    EXPECT_TRUE(soon([&] { return (outputs() & 1) == 1; }));
    panel->Send({test::ArgClass::Event, {kGpoCd, 1, GpoKeyword::Trigger}, {}});
    EXPECT_TRUE(soon([&] { return (outputs() & 1) == 0; }));
    Set({kGpoCd, 2, GpoKeyword::Enable}, 1);
    Set({kGpoCd, 2, GpoKeyword::PulseDuration}, 100);
    panel->Send({test::ArgClass::Event, {kGpoCd, 2, GpoKeyword::Trigger}, {}});
    EXPECT_TRUE(soon([&] { return (outputs() & 2) != 0; }));
    EXPECT_TRUE(soon([&] { return (outputs() & 2) == 0; }, 3)) << "open again after a hundred fields";

    // Output 4 follows the red bit of input 7.
    const int bit = TallyPlaces()[FindTallyPlace({Cd::Input, 7}, kTallyWholeObject)].bit;
    Set({kGpoCd, 4, GpoKeyword::TriggerEvent}, CGPO::kTallyEvent, std::uint8_t{0x18}, std::uint8_t{0},
        std::uint16_t{0}, static_cast<std::uint16_t>(bit));
    Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, _TVideoInputNumber{7});
    EXPECT_TRUE(soon([&] { return (outputs() & 8) == 8; }));
    Set({Cd::PP, BankCo::Crossbar, CrossbarKeyword::Program}, _TVideoInputNumber{8});
    EXPECT_TRUE(soon([&] { return (outputs() & 8) == 0; }));
}

// DVE1 with aux bus 5 as its video send and aux bus 6 as its key send, its control session on the sample
// plug-in.
TEST_F(DevicesOnATerminal, AnOutsideDveKeepsItsFillOnItsAuxBusAndTellsItsUnitOfEachChange)
{
    using Kw = ExtDveKeyword;
    Start("[DVE1]\r\nAuxBusVideo1=5\r\nAuxBusKey1=6\r\n");
    const Target aux5{kAuxBusCd, 5, AuxKeyword::SetAux};
    const Target fill{kExtDveCd, 1, Kw::Fill};
    Set({Cd::Input, 4, InputKeyword::KeyCoupled}, std::uint8_t{8});
    Set({kExtDveCd, 1, Kw::KeyBusCoupled}, 1);
    Set(fill, _TVideoInputNumber{3});
    EXPECT_EQ(Value(aux5), Pack(_TVideoInputNumber{3})) << "aux 5 shows the fill";

    // A panel's selection on aux 5 becomes the fill, and the coupled key follows on aux 6.
    panel->Send({test::ArgClass::Absolute, aux5, Pack(_TVideoInputNumber{4})});
    const std::optional<Message> fed = AwaitMessage(fill);
    ASSERT_TRUE(fed);
    EXPECT_EQ(fed->value, Pack(_TVideoInputNumber{4}));
    EXPECT_EQ(Value(fill), Pack(_TVideoInputNumber{4}));
    EXPECT_EQ(Value({kExtDveCd, 1, Kw::Key}), Pack(_TVideoInputNumber{8}));
    EXPECT_EQ(Value({kAuxBusCd, 6, AuxKeyword::SetAux}), Pack(_TVideoInputNumber{8}));

    // The session starts with the unit's configuration, effect number and control; then one message for
    // each tick in which the control changed.
    const auto unit = OpenTerminal(2);
    Set({kExtDveCd, 1, Kw::Type}, std::uint8_t{0}, std::uint8_t{1}, "sample");
    Set({kExtDveCd, 1, Kw::Port}, 2);
    ASSERT_TRUE(AwaitStartFrame(*unit, {0x02, 2})) << frame->Shell("ShowRseSessions");
    EXPECT_TRUE(unit->Await({0x03, 9, 0}));
    EXPECT_TRUE(unit->Await({0x03, 8, 0, 0}));
    Set({kExtDveCd, 1, Kw::Control}, std::int16_t{1000});
    EXPECT_TRUE(unit->Await({0x03, 8, 0xE8, 0x03}));
    EXPECT_FALSE(unit->Await({0x03, 8}, 500)) << "no change, no message";
}

// One setting or more of each device, in the environment and in the application. The environment file
// lies on the frame's RAM disk; the application file is fetched and put back by TFTP.
TEST_F(DevicesOnATerminal, EveryDevicesSettingsSurviveARestartAndTheFilesComeBackUnchanged)
{
    Start();
    const std::vector<DeviceSetting> settings = DeviceSettings();
    for (const auto& setting : settings) {
        Set(setting.target, setting.value);
    }
    Set({kAuxCpCd, 1, AuxCpKeyword::Assign}, std::uint8_t{3}, std::uint8_t{12});
    Set({kVsdCtlCd, 2, VsdCtlKeyword::MeMapping}, std::uint8_t{1}, std::uint8_t{2});
    Set({kUmdAddress, UmdKeyword::Assign}, std::uint8_t{5}, std::uint16_t{0x20});
    Set({kExtAuxBusSession, ExtAuxBusKeyword::Output}, std::uint8_t{2}, std::uint8_t{7});
    const std::string environment = EnvironmentFileWith(kEnvironmentLines);
    for (const char* line : kEnvironmentLines) {
        EXPECT_NE(environment.find(line), std::string::npos) << line;
    }

    Restart();
    for (const auto& setting : settings) {
        EXPECT_EQ(Value(setting.target), setting.value) << setting.target;
    }
    const std::string kept = HostFile(Root() + "/flash/environ.ini");
    for (const char* line : kEnvironmentLines) {
        EXPECT_NE(kept.find(line), std::string::npos) << line;
    }

    const std::string server = "tftp://" + Address() + ":" + TftpPort();
    const std::string folder = Root() + "/host";
    std::filesystem::create_directories(folder);
    const std::string file = "/appli/default/appli.ini";
    ASSERT_EQ(Curl({"--output", folder + "/first", server + "/" + file}), 0);
    const std::string application = HostFile(folder + "/first");
    EXPECT_NE(application.find("Key4 = 12\r\n"), std::string::npos);
    EXPECT_NE(application.find("[VSDCTL2]\r\nMeMap = 0,2,"), std::string::npos);
    ASSERT_EQ(Curl({"--upload-file", folder + "/first", server + file}), 0);
    // A second of the frame's own to take the file in.
    ASSERT_TRUE(frame->AwaitFields(50));
    ASSERT_EQ(Curl({"--output", folder + "/second", server + "/" + file}), 0);
    EXPECT_TRUE(HostFile(folder + "/second") == application) << "the application file changed on its way";
    for (const auto& setting : settings) {
        EXPECT_EQ(Value(setting.target), setting.value) << setting.target;
    }
}

// The environment goes to an outside server and comes back from it. The frame names the file within the
// folder with a backslash, which this server keeps as part of the name, on the way out and back alike.
TEST_F(DevicesOnATerminal, TheEnvironmentGoesToAnOutsideServerAndComesBackThroughCurlUnchanged)
{
    const std::string program = TEST_ATFTPD;
    if (!std::filesystem::exists(program)) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << program << " is missing: scripts/setup --test-servers unpacks it";
        }
        GTEST_SKIP() << program << " is missing: scripts/setup --test-servers unpacks it";
    }
    const std::string served = Root() + "/served";
    std::filesystem::create_directories(served);
    const std::string serverAddress = test::FrameProcess::UniqueAddress(2);
    const std::string serverPort = std::to_string(std::stoi(TftpPort()) + 1);
    const std::string owner = std::string(getpwuid(getuid())->pw_name) + "." + getgrgid(getgid())->gr_name;
    test::ChildProcess server({program, "--daemon", "--no-fork", "--logfile", "-", "--user", owner, "--port",
                               serverPort, "--bind-address", serverAddress, served});
    ASSERT_TRUE(server.WaitFor("started")) << server.Output();
    frameOptions = {"--tftp-peer-port", serverPort};
    Start();

    const std::vector<DeviceSetting> settings = DeviceSettings();
    for (const auto& setting : settings) {
        Set(setting.target, setting.value);
    }
    Set({kUmdAddress, UmdKeyword::Assign}, std::uint8_t{5}, std::uint16_t{0x20});
    Set({kExtAuxBusSession, ExtAuxBusKeyword::Output}, std::uint8_t{2}, std::uint8_t{7});
    const std::string written = EnvironmentFileWith(kEnvironmentLines);
    ASSERT_FALSE(written.empty());

    const std::string stored = served + "/show\\environ.ini";
    const Target store{kEnvironmentObject, EnvironmentKeyword::StoreEnvironment};
    const Target load{kEnvironmentObject, EnvironmentKeyword::LoadEnvironment};
    // What the server holds once it holds `expected`, or after some seconds of the frame's time what it
    // holds then: the file grows block by block while the transfer runs.
    const auto storeAndAwait = [&](const std::string& expected) {
        constexpr int kTransferSeconds = 10;
        std::filesystem::remove(stored);
        panel->Send({test::ArgClass::Event, store, Pack(inet_addr(serverAddress.c_str()), "show")});
        std::string held;
        frame->Within(kTransferSeconds, [&] {
            held = HostFile(stored);
            if (held == expected) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(test::FrameProcess::kGlanceMs));
            return false;
        });
        return held;
    };
    const std::string first = storeAndAwait(written);
    EXPECT_TRUE(first == written) << "the server holds something else than the frame's file:\n" << first;

    const std::string url = "tftp://" + serverAddress + ":" + serverPort + "/show\\environ.ini";
    const std::string folder = Root() + "/host";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(Curl({"--output", folder + "/environ.ini", url}), 0) << server.Output();
    const std::string fetched = HostFile(folder + "/environ.ini");
    EXPECT_TRUE(fetched == first);
    for (const char* line : kEnvironmentLines) {
        EXPECT_NE(fetched.find(line), std::string::npos) << line;
    }
    ASSERT_EQ(Curl({"--upload-file", folder + "/environ.ini", url}), 0) << server.Output();
    EXPECT_TRUE(HostFile(stored) == first) << "the environment file changed on its way back";

    // Changed since the store: the load brings back what the server holds.
    Set({kAuxCpCd, 1, AuxCpKeyword::Port}, Pack(0));
    Set({kGpiCd, 3, GpiKeyword::Edge}, Pack(std::uint8_t{TEnvGpi::Rising}));
    // The load's file must not be overwritten by a save of these changes that comes after it.
    const char* const changed[] = {"[AUXCP1]\r\nType=None\r\nPort=0\r\n", "[GPI3]\r\nEdge=Rising\r\n"};
    const std::string saved = EnvironmentFileWith(changed);
    for (const char* line : changed) {
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    }
    Set({kWarningTarget, WarningKeyword::WarningDialogOn}, Pack(1));
    panel->Send({test::ArgClass::Absolute, load, Pack(inet_addr(serverAddress.c_str()), "show")});
    ASSERT_TRUE(frame->WaitFor("after a reset")) << frame->Output();
    ASSERT_TRUE(frame->WaitUntilReady()) << frame->Output();
    // The frame's first call after its start waits for this panel on its socket.
    ASSERT_TRUE(panel->Connect()) << frame->Output();
    for (const auto& setting : settings) {
        EXPECT_EQ(Value(setting.target), setting.value) << setting.target;
    }

    Restart();
    for (const auto& setting : settings) {
        EXPECT_EQ(Value(setting.target), setting.value) << setting.target;
    }
    EXPECT_TRUE(storeAndAwait(first) == first) << "a second store gave other bytes";
}

}  // namespace
}  // namespace mixer
