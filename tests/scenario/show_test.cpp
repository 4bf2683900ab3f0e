// A short show, played through one panel from connecting to loading the stored application after a restart:
// cuts, mixes, wipes and keys, a memory recalled by a dissolve and a sequence played, an effect of the
// transform engine run by a transition, a still of the RAM recorder keyed, a clip of it played by an editor
// on a serial line, and a GPI. Each step is checked where an operator and the studio would see it: feedback,
// tally and the boards.
#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/devices/gpi/gpi.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/system/system_keywords.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/sources/input_keywords.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "mixer/video/tally/tally_walk.h"
#include "mixer/video/transform/calc/te_constants.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "mixer/video/wipe/generator/wipe_wash.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/net/inet.h"
#include "platform/sim/controller.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/command_trigger.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"
#include "support/terminal.h"
#include "support/tftp_peer.h"

#include <set>

namespace mixer {
namespace {

using test::CrossbarCode;
using test::I16;
using test::OnBoard;
using test::Target;
using test::U16;
using testing::ElementsAre;
using testing::IsEmpty;

using Sources = std::set<int>;

constexpr std::uint8_t kMe1Output = IN_PROGRAM_PP + Cd::ME1;
constexpr int kFull = VC_AMOUNT_MAX;

constexpr Target Transi(int bank, TransiKeyword keyword)
{
    return {bank, BankCo::Transi, keyword};
}

constexpr Target Program(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Program};
}

constexpr Target Preset(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Preset};
}

constexpr Target Name(int input)
{
    return {Cd::Input, input, InputKeyword::VideoIdent};
}

constexpr int kKeyer = 1;
constexpr Target Keyer(KeyKeyword keyword)
{
    return {Cd::PP, BankCo::Key1 + kKeyer, keyword};
}

constexpr Target Aux(AuxKeyword keyword)
{
    return {kAuxBusCd, 1, keyword};
}

constexpr _TCmdDestObj kMemo{Cd::ME1, kMemoCo};
constexpr int kRegister = 5;
constexpr Target kOpacity{Cd::ME1, BankCo::Key1, KeyKeyword::KeyOpacity};
constexpr int kSequenceRegister = 6;
constexpr Target kElement{kMemo, MemoKeyword::SequenceObject};
constexpr std::uint8_t kInsertElement = 1;

constexpr std::uint8_t kEffect = 5;
constexpr std::uint8_t kChannel1 = 0xA1;
constexpr std::uint8_t kSourceView = 2;  // entry 1 is the picture's size
constexpr Target TransformMaster(TEMasterKeyword keyword)
{
    return {Cd::ME1, CTEMaster::kCo, static_cast<std::uint8_t>(keyword)};
}

constexpr Target Recorder(auto keyword)
{
    return {kRamRecCd, kRamRecFirstChannelCo, keyword};
}

constexpr Target Emulation(VtrEmuKeyword keyword)
{
    return {kVtrEmulationCd, 1, keyword};
}
constexpr _TCmdDestObj kFirstRecorder{kRamRecCd, kRamRecFirstChannelCo};
constexpr int kEmulatedRecorder = 22;  // RAM recorder channel 1 in the emulation's table of devices
constexpr int kEditorPort = 3;
// The framework counts as ready some tickles after its start, about ten seconds, and the session opens then.
constexpr int kFieldsForTheSession = 1000;

const test::Bytes kTimeCode{3, 3, 1};

// What the emulation tells the editor of the tape's state: bit 1 always, bit 7 from a cue to the next motion.
constexpr std::uint32_t kCuedUp = 0x082;
test::Bytes Status(std::uint32_t bits)
{
    return {3, 3, 3, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8), 0, 0};
}

// What the emulation tells the editor of the tape's motion.
test::Bytes Motion(int state)
{
    return {3, 3, 4, static_cast<std::uint8_t>(1U << state), 0, 0, 0};
}

constexpr Target Gpi(GpiKeyword keyword)
{
    return {kGpiCd, 1, keyword};
}

// A panel's set of input 5 on the preset bus of bank 1, as a GPI fires it.
const test::Bytes kPresetFive{0x24, Cd::ME1, BankCo::Crossbar,
                              static_cast<std::uint8_t>(CrossbarKeyword::Preset), 5};

constexpr Target kStore{kAppControl, AppControlKeyword::StoreApplication};
constexpr Target kStored{kAppControl, AppControlKeyword::StoreAppliReady};
constexpr Target kLoaded{kAppControl, AppControlKeyword::LoadAppliReady};

class ShowTest : public test::FrameTest
{
protected:
    ShowTest() { m_config.terminalPorts = 1U << (kEditorPort - 1); }

    void TearDown() override
    {
        server.reset();
        FrameTest::TearDown();
    }

    // Until a switch that waits for the dominant field has reached the boards and the panels.
    static void Settle() { RunFields(3); }

    void Switch(Target bus, std::uint8_t input)
    {
        panel->Set(bus, _TVideoInputNumber{input});
        Settle();
    }

    void Cut(int bank, int comp = Comp::Master)
    {
        panel->Event(Transi(bank, TransiKeyword::Cut), comp);
        Settle();
    }

    // Runs an auto of `frames` to its end.
    void Auto(int bank, int frames, int comp = Comp::Master)
    {
        panel->Set(Transi(bank, TransiKeyword::AutoTime), comp, U16(frames));
        panel->Event(Transi(bank, TransiKeyword::StartAuto), comp);
        RunFields(2 * frames + 6);
    }

    void Fader(int bank, int position)
    {
        panel->Set(Transi(bank, TransiKeyword::Fader), I16(position));
        Settle();
    }

    // The inputs among the first twenty that have a red tally.
    Sources OnAir()
    {
        const test::Bytes red = RedTally();
        Sources inputs;
        for (int input = 1; input <= 20; ++input) {
            if (IsRed(red, {Cd::Input, static_cast<std::uint8_t>(input)})) {
                inputs.insert(input);
            }
        }
        return inputs;
    }

    // Once the tally has followed the last change.
    test::Bytes RedTally()
    {
        RunFields(6);
        return panel->Read<test::Bytes>({kTallyOverAll, TallyKeyword::TallyOut});
    }

    // An input or a device, as one place.
    static bool IsRed(const test::Bytes& red, _TCmdDestObj place)
    {
        const int bit = TallyPlaces().at(FindTallyPlace(place, kTallyWholeObject)).bit;
        return (red.at(1 + bit / 8) >> bit % 8 & 1) != 0;
    }

    static TLogME& Bank(int bank) { return test::Map().logME[bank]; }

    static bool HasKey(int bank, int keyer)
    {
        return !BFD_MIXER_Control_02{OnBoard(Bank(bank).logTransi.timeslice[0].ctrl_02)}.GetMixerBypass(
            keyer);
    }

    // The share of the incoming picture in the transition's mix, 0 to 1024.
    static int MixLevel(int bank)
    {
        const auto* control = Bank(bank).logWipe.wash[TLogWipe::kTrans].control[1];
        return BFD_WIPE_WashControl{OnBoard(control)}.value;
    }

    static CWipeWash::eMode WashMode(int bank, int unit)
    {
        const auto* control = Bank(bank).logWipe.wash[TLogWipe::kTrans].control[unit];
        return static_cast<CWipeWash::eMode>(BFD_WIPE_WashControl{OnBoard(control)}.mode.Get());
    }

    static int WashOffset(int bank, int unit)
    {
        return static_cast<std::int16_t>(OnBoard(Bank(bank).logWipe.wash[TLogWipe::kTrans].offset[unit]));
    }

    // The text of the report that ends a store or a load, empty after a success.
    std::string Outcome(Target report)
    {
        const auto message = panel->Await(report, 3000);
        if (!message) {
            return "no report";
        }
        ByteReader reader(message->value);
        reader.Skip(sizeof(std::uint32_t) + 1);
        return std::string(reader.CountedText());
    }

    // Effect 5 on channel 1 of bank 1: the picture whole at its start, twice as large two seconds on.
    void MakeEffect()
    {
        const auto size = [this](float value) {
            panel->Set({Cd::ME1, kChannel1, kSourceView}, std::uint8_t{1}, value);
        };
        panel->Set({Cd::ME1, kChannel1, 16}, std::uint8_t{1});  // the defaults
        panel->Set(TransformMaster(TEMasterKeyword::Enable), std::uint16_t{0x0001});
        panel->Set(TransformMaster(TEMasterKeyword::Store), kEffect);
        panel->Set(TransformMaster(TEMasterKeyword::EditCursorTime), 600.0F);
        size(2.0F);
        panel->Set(TransformMaster(TEMasterKeyword::InsertAfter));
        panel->Set(TransformMaster(TEMasterKeyword::EditMode), std::uint8_t{0});
        panel->Set(TransformMaster(TEMasterKeyword::EditCursorTime), 0.0F);
        panel->Set(TransformMaster(TEMasterKeyword::AutoRun), std::uint8_t{0});
        RunFields(10);
    }

    static float PictureSize()
    {
        float size = 0;
        Locked([&] { size = FindObject<CTECommonVidObj>({Cd::ME1, kChannel1})->StateRecord().mBasic.mSize; });
        return size;
    }

    // The horizontal step of keyer 1's picture plane on bank 1's transform engine.
    static std::uint16_t PlaneStep()
    {
        constexpr std::uint32_t kEngineWindow = 0xC000;
        constexpr int kWord = kTransformsBaseRegisterOffsetCh0 + kPlaneXoffset + kDeltaXOffset;
        return os::sim::Bank(Cd::ME1).Read16(kEngineWindow + 2 * kWord);
    }

    static bool HasEffect()
    {
        bool stored = false;
        Locked([&] { stored = !CTEMaster::Find(Cd::ME1)->areLevelsEmpty(kEffect); });
        return stored;
    }

    static int RegisterType()
    {
        int type = -1;
        Locked([&] {
            const TRegisterListEntry* entry =
                CMemo::GetMemo(kMemo.cd, kMemo.co)->RegisterListEntry(kRegister);
            type = entry != nullptr ? entry->type : -1;
        });
        return type;
    }

    // An insert goes before the element under the memory's edit cursor.
    void InsertElement(std::uint16_t before, const test::Bytes& element)
    {
        panel->Set({kMemo, MemoKeyword::CursorIndex}, before);
        RunFields(2);
        panel->Event(kElement, before, kInsertElement, element);
        RunFields(2);
    }

    // The index of the sequence's end, as the memory counts its elements.
    std::uint16_t SequenceEnd()
    {
        const CMemo& memory = *CMemo::GetMemo(kMemo.cd, kMemo.co);
        return static_cast<std::uint16_t>(memory.State().numSeqObjects.Get() - 1);
    }

    test::Bytes Trigger(char mark) const { return test::TriggerTo(*panel, mark); }
    std::string Triggered() const { return test::TriggeredAt(*panel); }

    // The channel's time code, in fields.
    std::uint32_t RecorderTime()
    {
        const test::Bytes state = panel->Read<test::Bytes>(Recorder(VtrKeyword::VtrState));
        return TBinaryTime(BcdTime{state.at(4), state.at(5), state.at(6), state.at(7)}).Fields();
    }

    // The field of the clip that the board plays out on channel 1.
    static std::uint32_t PlayedOut() { return os::sim::Main().Recorder().Position(0); }

    static bool EditorSessionReady()
    {
        bool ready = false;
        Locked([&] { ready = FindObject<CVtrEmulation>({kVtrEmulationCd, 1})->SessionIsReady(0); });
        return ready;
    }

    // Whether the panels hear the value for the keyword within a few fields.
    bool PanelsHear(Target target, std::uint8_t value)
    {
        return RunUntil(
            [&] {
                return std::ranges::any_of(panel->Heard(target), [value](const test::Message& message) {
                    return message.multicast && !message.value.empty() && message.value.front() == value;
                });
            },
            20);
    }

    // An editor's time code counts frames: the field of a time, without its second field.
    static std::uint32_t WholeFrames(std::uint32_t fields) { return fields - fields % 2; }

    // The time codes among what the editor heard, in fields.
    static std::vector<std::uint32_t> TimeCodes(const std::vector<test::Bytes>& heard)
    {
        std::vector<std::uint32_t> fields;
        for (const test::Bytes& message : heard) {
            if (message.size() == 7 && std::equal(kTimeCode.begin(), kTimeCode.end(), message.begin())) {
                fields.push_back(
                    TBinaryTime(BcdTime{message[6], message[5], message[4], message[3]}).Fields());
            }
        }
        return fields;
    }

    static void GpiLevel(std::uint32_t levels)
    {
        os::sim::Controller().gpiLevels = levels;
        RunFields(3);
    }

    std::unique_ptr<test::TftpPeer> server;
};

TEST_F(ShowTest, AShowFromConnectingToLoadingTheStoredApplication)
{
    // Connect, and name the cameras.
    const test::Bytes acknowledgement = panel->Connect();
    EXPECT_FALSE(acknowledgement.empty());
    panel->GoToNormalOperation();
    EXPECT_TRUE(panel->Await({kSystemObject, SystemKeyword::BoardSerialNumber}));
    for (const auto& [input, name] :
         {std::pair{3, "CAM1"}, {5, "CAM2"}, {7, "CG"}, {9, "VTR"}, {10, "CAM3"}}) {
        panel->Set(Name(input), name);
        EXPECT_EQ(panel->Feedback<std::string>(Name(input)), name);
    }

    // Camera 1 on air, camera 2 waiting.
    Switch(Program(Cd::PP), 3);
    Switch(Preset(Cd::PP), 5);
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logCrossbar.programSrc), CrossbarCode(3));
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logCrossbar.presetSrc), CrossbarCode(5));
    EXPECT_EQ(OnAir(), Sources{3});

    // A cut swaps the buses.
    Cut(Cd::PP);
    EXPECT_EQ(panel->Feedback(Program(Cd::PP)), 5);
    EXPECT_EQ(panel->Feedback(Preset(Cd::PP)), 3);
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logCrossbar.programSrc), CrossbarCode(5));
    EXPECT_EQ(OnAir(), Sources{5});

    // A mix by the fader shows both on the way, and the new one alone at its end.
    panel->Set(Transi(Cd::PP, TransiKeyword::TransitionType), 0, TransType::Mix);
    Fader(Cd::PP, kFull / 2);
    EXPECT_NEAR(MixLevel(Cd::PP), 512, 2);
    EXPECT_EQ(OnAir(), (Sources{3, 5}));
    Fader(Cd::PP, kFull);
    EXPECT_EQ(panel->Read(Program(Cd::PP)), 3);
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logCrossbar.programSrc), CrossbarCode(3));
    EXPECT_EQ(OnAir(), Sources{3});

    // A wipe with a border: half-way, the border parts the two edges of the pattern by its width.
    constexpr int kBorder = 1000;
    panel->Set({Cd::PP, BankCo::Wipe1, WipeKeyword::PatternNo}, I16(101));
    panel->Set(Transi(Cd::PP, TransiKeyword::TransitionType), 0, TransType::Wipe1);
    panel->Set(Transi(Cd::PP, TransiKeyword::ColorBorderWidth), I16(kBorder));
    panel->Set(Transi(Cd::PP, TransiKeyword::ColorBorderOn), 1);
    EXPECT_EQ(panel->Feedback(Transi(Cd::PP, TransiKeyword::ColorBorderOn)), 1);
    Fader(Cd::PP, kFull / 2);
    EXPECT_EQ(WashMode(Cd::PP, 0), CWipeWash::eMode::Normal);
    EXPECT_EQ(WashMode(Cd::PP, 1), CWipeWash::eMode::Inverted);
    EXPECT_EQ(WashOffset(Cd::PP, 0) - WashOffset(Cd::PP, 1), 2 * kBorder);
    EXPECT_EQ(OnAir(), (Sources{3, 5}));
    Fader(Cd::PP, 0);
    EXPECT_EQ(WashMode(Cd::PP, 0), CWipeWash::eMode::FixedLevel);
    EXPECT_EQ(panel->Read(Program(Cd::PP)), 5);
    EXPECT_EQ(OnAir(), Sources{5});

    // The caption is keyed on with a cut and taken off with an auto.
    panel->Set(Keyer(KeyKeyword::FillSource), _TVideoInputNumber{7});
    Settle();
    EXPECT_EQ(OnBoard(Bank(Cd::PP).logKey[kKeyer].fillSrc), CrossbarCode(7));
    EXPECT_FALSE(HasKey(Cd::PP, kKeyer));
    Cut(Cd::PP, Comp::OfKeyer(kKeyer));
    EXPECT_TRUE(HasKey(Cd::PP, kKeyer));
    EXPECT_EQ(OnAir(), (Sources{5, 7}));
    EXPECT_TRUE(panel->Feedback<std::uint16_t>(Transi(Cd::PP, TransiKeyword::VisibleComponente)) &
                Comp::Bit(Comp::OfKeyer(kKeyer)));
    Auto(Cd::PP, 10, Comp::OfKeyer(kKeyer));
    EXPECT_FALSE(HasKey(Cd::PP, kKeyer));
    EXPECT_EQ(OnAir(), Sources{5});

    // Bank 1 comes in again through the program bank.
    Switch(Program(Cd::ME1), 9);
    Switch(Preset(Cd::ME1), 10);
    EXPECT_EQ(OnAir(), Sources{5}) << "bank 1 is not on air yet";
    panel->Set(Transi(Cd::PP, TransiKeyword::TransitionType), 0, TransType::Mix);
    Switch(Preset(Cd::PP), kMe1Output);
    Cut(Cd::PP);
    EXPECT_EQ(panel->Feedback(Program(Cd::PP)), kMe1Output);
    EXPECT_EQ(OnAir(), Sources{9});
    Cut(Cd::ME1);
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logCrossbar.programSrc), CrossbarCode(10));
    EXPECT_EQ(OnAir(), Sources{10});

    // The aux bus follows the program of bank 1.
    panel->Set(Aux(AuxKeyword::CoupledTo), Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program, 0);
    Switch(Aux(AuxKeyword::SetAux), 3);
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(3));
    Cut(Cd::ME1);
    EXPECT_EQ(panel->Feedback<_TVideoInputNumber>(Aux(AuxKeyword::SetAux)).input, 9);
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(9));
    EXPECT_EQ(OnAir(), Sources{9});

    // Bank 1 goes into memory register 5; changed, it comes back by a dissolve of ten frames: the key's
    // opacity moves on the way, and the crosspoints change at its end.
    panel->Set(kOpacity, I16(4000));
    Settle();
    panel->Event({kMemo, MemoKeyword::StoreSnapshot}, kRegister, 0xFE, 0xFF);
    RunFields(2);
    Switch(Program(Cd::ME1), 3);
    panel->Set(kOpacity, I16(1000));
    Settle();
    EXPECT_EQ(OnAir(), Sources{3});
    panel->Set({kMemo, MemoKeyword::Select}, 1, kRegister);
    panel->Set({kMemo, MemoKeyword::AutoTime}, U16(10));
    panel->Set({kMemo, MemoKeyword::Operation}, OP_MODE_AUTO);
    RunFields(9);
    const int halfway = panel->Read<std::int16_t>(kOpacity);
    EXPECT_GT(halfway, 1500);
    EXPECT_LT(halfway, 3500);
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logCrossbar.programSrc), CrossbarCode(3));
    RunFields(20);
    EXPECT_EQ(panel->Read<std::int16_t>(kOpacity), 4000);
    EXPECT_EQ(panel->Read(Program(Cd::ME1)), 9);
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logCrossbar.programSrc), CrossbarCode(9));
    EXPECT_EQ(OnAir(), Sources{9});
    panel->Set({kMemo, MemoKeyword::Operation}, OP_MODE_STOP);

    // Register 6 becomes a sequence: the bank's keyframe, a wait of ten frames and a loop of three around a
    // command trigger. Played like a tape, it cuts to the keyframe, waits, and fires the trigger three times.
    panel->Event({kMemo, MemoKeyword::StoreSnapshot}, kSequenceRegister, 0xFE, 0xFF);
    RunFields(2);
    panel->Set({kMemo, MemoKeyword::Select}, 1, kSequenceRegister);
    panel->Set({kMemo, MemoKeyword::Operation}, OP_MODE_EDIT);
    RunFields(2);
    InsertElement(SequenceEnd(), test::Pack(SeqObjKind::WaitTime, test::U32(10)));
    InsertElement(SequenceEnd(), test::Pack(SeqObjKind::LoopBegin, 3));
    // The loop's end comes with its begin, and the cursor stands on it: the trigger goes inside.
    panel->Event(kElement, CMemo::GetMemo(kMemo.cd, kMemo.co)->State().seqObjectIndex.Get(), kInsertElement,
                 Trigger('G'));
    RunFields(2);
    panel->Set({kMemo, MemoKeyword::Operation}, OP_MODE_STOP);
    RunFields(2);
    EXPECT_EQ(CMemo::GetMemo(kMemo.cd, kMemo.co)->GetRegisterType(kSequenceRegister), REG_TYPE_SEQUENCE);
    Switch(Program(Cd::ME1), 3);
    EXPECT_EQ(OnAir(), Sources{3});
    panel->Forget();
    panel->Set({kMemo, VtrKeyword::Tmc}, VTRCTL_PLAY);
    // The first play step waits for the dominant field and the board takes the cut a field later: two fields
    // after a play that comes in the second field, three after one that comes in the dominant field.
    RunFields(3);
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logCrossbar.programSrc), CrossbarCode(9)) << "the keyframe";
    RunFields(16);
    EXPECT_EQ(Triggered(), "") << "the wait of ten frames";
    RunFields(10);
    EXPECT_EQ(Triggered(), "GGG") << "the loop of three";
    RunFields(10);
    EXPECT_EQ(panel->Read({kMemo, MemoKeyword::Operation}), OP_MODE_STOP) << "the end of the sequence";
    EXPECT_EQ(OnAir(), Sources{9});

    // The caption comes in through the transform engine: a transition of the bank through the effect runs the
    // effect from its timeline, and the caption's tally follows the picture.
    MakeEffect();
    const std::uint16_t wholePicture = PlaneStep();
    const Target firstKey{Cd::ME1, BankCo::Key1, KeyKeyword::FillSource};
    panel->Set(firstKey, _TVideoInputNumber{7});
    panel->Set({Cd::ME1, BankCo::Key1, KeyKeyword::VovOn}, 1);
    panel->Set(Transi(Cd::ME1, TransiKeyword::NextTrans), Comp::Key1, 1);
    panel->Set(Transi(Cd::ME1, TransiKeyword::NextTrans), Comp::BgndA, 0);
    panel->Set(Transi(Cd::ME1, TransiKeyword::TransitionType), 0, TransType::Vov);
    panel->Set(Transi(Cd::ME1, TransiKeyword::AutoTime), 0, U16(50));
    panel->Event(Transi(Cd::ME1, TransiKeyword::StartAuto), Comp::Master);
    RunFields(50);
    EXPECT_NEAR(PictureSize(), 1.5F, 0.2F) << "half-way through the transition, half-way through the effect";
    EXPECT_EQ(OnAir(), (Sources{7, 9}));
    RunFields(60);
    EXPECT_EQ(PictureSize(), 2.0F);
    EXPECT_LT(PlaneStep(), wholePicture) << "the larger picture on the engine";
    EXPECT_EQ(OnAir(), (Sources{7, 9}));
    panel->Set({Cd::ME1, kChannel1, kSourceView}, std::uint8_t{2}, 100.0F);
    EXPECT_EQ(OnAir(), Sources{9}) << "the picture moved off the screen";
    panel->Set({Cd::ME1, kChannel1, kSourceView}, std::uint8_t{2}, 0.0F);
    Cut(Cd::ME1);
    EXPECT_EQ(OnAir(), Sources{9});
    panel->Set(Transi(Cd::ME1, TransiKeyword::NextTrans), Comp::BgndA, 1);
    panel->Set(Transi(Cd::ME1, TransiKeyword::NextTrans), Comp::Key1, 0);
    panel->Set(Transi(Cd::ME1, TransiKeyword::TransitionType), 0, TransType::Mix);

    // A still recorded on RAM recorder channel 1 and keyed by the second keyer of bank 1.
    const Target recorder{kRamRecCd, kRamRecFirstChannelCo, RamRecChannelKeyword::RecordStill};
    panel->Set(recorder, std::uint16_t{1});
    RunFields(10);
    EXPECT_EQ(panel->Read<std::uint16_t>({kRamRecCd, kRamRecFirstChannelCo, RamRecChannelKeyword::LoadStill}),
              1);
    panel->Set({Cd::ME1, BankCo::Key1 + 1, KeyKeyword::FillSource}, _TVideoInputNumber{IN_RAM_RECORDER_1});
    Settle();
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logKey[1].fillSrc), CrossbarCode(IN_RAM_RECORDER_1));
    Cut(Cd::ME1, Comp::OfKeyer(1));
    EXPECT_TRUE(HasKey(Cd::ME1, 1));
    Cut(Cd::ME1, Comp::OfKeyer(1));
    EXPECT_FALSE(HasKey(Cd::ME1, 1));

    // An editor on the terminal of serial port 3 drives the recorder through VTR emulation 1: a clip recorded
    // on channel 1 plays at the editor's play, the editor hears the tape move and its time code run two
    // fields ahead of the channel (a recorder's field correction), its stop stops the channel where the
    // editor is told that the tape stands, and its cue takes the channel to a frame.
    {
        ASSERT_NO_FATAL_FAILURE(test::StartFrameworkWithPlugin(SAMPLE_PLUGIN));
        panel->Set(Recorder(VtrKeyword::Tmc), VTRCTL_RECORD_NEW_CLIP);
        RunFields(80);
        panel->Set(Recorder(VtrKeyword::Tmc), VTRCTL_STOP);
        RunFields(4);
        panel->Set(Recorder(RamRecChannelKeyword::LoadClip), std::uint16_t{1});
        panel->Set(Emulation(VtrEmuKeyword::Enable), 1);
        panel->Set(Emulation(VtrEmuKeyword::Attach), kEmulatedRecorder);
        test::VirtualTerminal editor(Root(), kEditorPort);
        ASSERT_TRUE(editor.Open());
        panel->Set(Emulation(VtrEmuKeyword::Type), std::uint8_t{0}, std::uint8_t{1}, "sample");
        panel->Set(Emulation(VtrEmuKeyword::Port), kEditorPort);
        ASSERT_TRUE(RunUntil(EditorSessionReady, kFieldsForTheSession)) << "the emulation's session";
        ASSERT_FALSE(editor.Hear({3, 2, 0x21, 1}).empty()) << "the emulation announces itself to the editor";
        ASSERT_FALSE(editor.Hear(Motion(VTRCTL_STOP)).empty()) << "the editor hears the tape stand";
        Cut(Cd::ME1, Comp::OfKeyer(1));
        EXPECT_TRUE(IsRed(RedTally(), kFirstRecorder)) << "the recorder's picture keyed on air";

        const std::uint32_t before = RecorderTime();
        const std::uint32_t startedAt = PlayedOut();
        panel->Forget();
        ASSERT_TRUE(editor.Tell({3, 1, 1}));  // play
        EXPECT_TRUE(PanelsHear(Recorder(VtrKeyword::Tmc), VTRCTL_PLAY))
            << "the channel plays at the editor's play";
        EXPECT_FALSE(editor.Hear(Motion(VTRCTL_PLAY)).empty()) << "the editor hears the tape play";
        RunFields(20);
        const std::uint32_t played = RecorderTime();
        EXPECT_GT(played, before) << "the channel plays its clip";
        EXPECT_GT(PlayedOut(), startedAt) << "and the board plays it out";
        std::vector<std::uint32_t> heard = TimeCodes(editor.Frames());
        ASSERT_FALSE(heard.empty()) << "the editor hears the time code run";
        EXPECT_EQ(heard.back(), WholeFrames(played) + 2) << "two fields ahead of the channel";

        ASSERT_TRUE(editor.Tell({3, 1, 0}));  // stop
        EXPECT_TRUE(PanelsHear(Recorder(VtrKeyword::Tmc), VTRCTL_STOP))
            << "the channel stops at the editor's stop";
        const std::uint32_t stopped = RecorderTime();
        const std::vector<std::uint32_t> toTheStop = TimeCodes(editor.Hear(Motion(VTRCTL_STOP)));
        heard.insert(heard.end(), toTheStop.begin(), toTheStop.end());
        for (std::size_t at = 1; at < heard.size(); ++at) {
            EXPECT_EQ(heard[at] - heard[at - 1], 2U) << "one time code a frame, at " << at;
        }
        const std::vector<std::uint32_t> standing = TimeCodes(editor.Hear(kTimeCode));
        ASSERT_FALSE(standing.empty()) << "after the stop, the time code where the tape stands";
        EXPECT_EQ(standing.back(), WholeFrames(stopped));
        const std::uint32_t stoppedAt = PlayedOut();
        RunFields(10);
        EXPECT_EQ(RecorderTime(), stopped) << "the channel stands";
        EXPECT_EQ(PlayedOut(), stoppedAt);
        EXPECT_TRUE(editor.Take(1, 0).empty()) << "a standing tape tells the editor nothing new";

        // The editor's cue to frame 10 (its time code frames first) takes the channel and the board there,
        // and the editor is told that the tape is cued up, and where it stands.
        panel->Forget();
        ASSERT_TRUE(editor.Tell({3, 2, 1, 0x10, 0x00, 0x00, 0x00}));
        EXPECT_TRUE(PanelsHear(Recorder(VtrKeyword::Goto), 1)) << "the panels hear the cue";
        EXPECT_THAT(editor.Hear(kTimeCode),
                    ElementsAre(Status(kCuedUp), test::Bytes{3, 3, 1, 0x10, 0x00, 0x00, 0x00}));
        EXPECT_EQ(RecorderTime(), 20U);
        EXPECT_EQ(PlayedOut(), 20U);
        Cut(Cd::ME1, Comp::OfKeyer(1));
        EXPECT_FALSE(IsRed(RedTally(), kFirstRecorder));
        panel->Set(Emulation(VtrEmuKeyword::Port), 0);
        RunFields(4);
    }

    // A GPI sets the preset of bank 1.
    panel->Set(Gpi(GpiKeyword::Command), kPresetFive);
    panel->Set(Gpi(GpiKeyword::Edge), TEnvGpi::Rising);
    panel->Set(Gpi(GpiKeyword::Enable), 1);
    GpiLevel(1);
    EXPECT_EQ(panel->Feedback(Preset(Cd::ME1)), 5);
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logCrossbar.presetSrc), CrossbarCode(5));
    GpiLevel(0);
    Switch(Preset(Cd::ME1), 10);

    // Fade to black takes everything off air; the aux bus is no output of the bank.
    Cut(Cd::PP, Comp::FadeToBlack);
    EXPECT_THAT(OnAir(), IsEmpty());
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(9));

    // Store the show, change it, and restart.
    server = std::make_unique<test::TftpPeer>();
    panel->Set({kDefaultAppSettings, AppSettingsKeyword::StorageLocation}, os::inet_addr("127.0.0.1"),
               "show");
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    panel->Forget();
    panel->Set(kStore, panel->Address(), 0);
    ASSERT_EQ(Outcome(kStored), "");
    EXPECT_TRUE(server->files.contains("show/mf1\\appli.ini"));
    panel->Set(Name(3), "SPR");
    panel->Set(Aux(AuxKeyword::CoupledTo), 0, 0, 0, 0);
    panel->Event({kMemo, MemoKeyword::Delete}, kRegister);
    panel->Set(TransformMaster(TEMasterKeyword::DeleteEffect), kEffect);
    panel->Set(Gpi(GpiKeyword::Command), test::Bytes{0x24, Cd::ME1, BankCo::Crossbar,
                                                     static_cast<std::uint8_t>(CrossbarKeyword::Preset), 6});
    Settle();
    EXPECT_FALSE(HasEffect());
    EXPECT_EQ(RegisterType(), REG_TYPE_EMPTY);

    Restart();
    EXPECT_EQ(panel->Read(Program(Cd::PP)), kMe1Output);
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logCrossbar.programSrc), CrossbarCode(9));
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(9));
    EXPECT_THAT(OnAir(), IsEmpty()) << "still faded to black";
    EXPECT_EQ(panel->Read<std::string>(Name(3)), "SPR");

    // Load what was stored: the names and the aux coupling come back.
    panel->Connect();
    panel->GoToNormalOperation();
    panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
    for (const auto& [name, contents] : std::map(server->files)) {
        server->files[std::string(name).replace(name.find('/'), 1, "\\")] = contents;
    }
    panel->Forget();
    panel->Set({kAppControl, AppControlKeyword::LoadApplication}, panel->Address(),
               os::inet_addr("127.0.0.1"), "DEFAULT", "show", 3);
    ASSERT_EQ(Outcome(kLoaded), "");
    EXPECT_EQ(panel->Read<std::string>(Name(3)), "CAM1");
    EXPECT_EQ(panel->Read<std::uint32_t>(Aux(AuxKeyword::CoupledTo)), 0x00010101U);
    // The memory register, the effect and the GPI's command come back with it.
    EXPECT_TRUE(HasEffect());
    EXPECT_EQ(RegisterType(), REG_TYPE_SNAPSHOT);
    EXPECT_EQ(panel->Read<test::Bytes>(Gpi(GpiKeyword::Command)), kPresetFive);
    Switch(Program(Cd::ME1), 3);
    panel->Event({kMemo, MemoKeyword::RecallSnapshot}, kRegister, 0xFE, 0xFF);
    RunFields(4);
    EXPECT_EQ(OnBoard(Bank(Cd::ME1).logCrossbar.programSrc), CrossbarCode(9));
    Cut(Cd::ME1);
    EXPECT_EQ(OnBoard(test::Map().logAux[0].src), CrossbarCode(10));

    // Out of black again, with camera 3 of bank 1 on air.
    Cut(Cd::PP, Comp::FadeToBlack);
    EXPECT_EQ(OnAir(), Sources{10});
    EXPECT_THAT(TakeErrors(), IsEmpty());
}

}  // namespace
}  // namespace mixer
