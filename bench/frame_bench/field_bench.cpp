// The whole application with its simulated boards on the virtual clock: what a field costs idle and busy,
// how fast keyword messages are applied, how soon a command reaches a register, and what the process holds.
// Time stands still on the virtual clock while the frame works, so the processor time of a field is all its
// own.

#include "measures.h"

#include <array>
#include <limits>

#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/hardware/registers/board_addresses.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/system/diagnosis/cmd_trace.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/transform/levels/te_common_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"

namespace mixer {
namespace {

using test::I16;
using test::Message;
using test::Target;
using test::U16;

constexpr int kAutoFrames = 50;
constexpr int kFieldsOfAnAuto = 2 * kAutoFrames + 4;

constexpr Target Transi(int bank, TransiKeyword keyword)
{
    return {bank, BankCo::Transi, keyword};
}

constexpr Target Opacity(int bank, int keyer)
{
    return {bank, BankCo::Key1 + keyer, KeyKeyword::KeyOpacity};
}

constexpr Target ProgramBus(int bank)
{
    return {bank, BankCo::Crossbar, CrossbarKeyword::Program};
}

constexpr Target Memory(int bank, MemoKeyword keyword)
{
    return {bank, kMemoCo, keyword};
}

constexpr Target TransformMaster(int bank, TEMasterKeyword keyword)
{
    return {bank, CTEMaster::kCo, static_cast<std::uint8_t>(keyword)};
}

// The transform effect that every channel of the equipped banks plays, over and over: two keyframes a second
// apart between which each channel's rippled picture shrinks, turns and moves while a light on it brightens.
constexpr std::uint8_t kBusyEffect = 9;
constexpr float kEffectLength = 300.0F;
constexpr std::uint8_t kFirstChannelCo = 0xA1;
constexpr std::uint8_t kFirstGlobalCo = 0xB1;
constexpr std::uint8_t kChannelDefaults = 16;
constexpr std::uint8_t kSourceView = 2;  // entry 1 the size, 2 to 4 the position
constexpr std::uint8_t kTargetView = 3;  // entries 7 to 9 the spin
constexpr std::uint8_t kFirstLight = 152;
constexpr std::uint8_t kLightType = 1;
constexpr std::uint8_t kLightIntensity = 9;
constexpr std::uint8_t kPointLight = 1;
constexpr std::uint8_t kWarpMode = 86;
constexpr std::uint8_t kRipple = 5;
constexpr std::uint8_t kRepeat = 1;

// The bank whose memory dissolves while the others are busy, and the register it dissolves to.
constexpr int kDissolvingBank = Cd::ME2;
constexpr int kDissolveRegister = 7;
constexpr int kDissolveFrames = 50;
constexpr int kFieldsOfADissolve = 2 * kDissolveFrames + 6;

// The bank whose memory plays a sequence: its keyframe, a wait, and a loop of three around another wait. It
// is started again once it has run through.
constexpr int kSequenceBank = Cd::ME3;
constexpr int kSequenceRegister = 9;
constexpr std::uint32_t kSequenceWait = 10;  // frames
constexpr int kFieldsOfASequence = 2 * 4 * kSequenceWait + 20;
constexpr std::uint8_t kInsertElement = 1;

class FieldBench : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Sources then switch in either field.
        panel->Set({kAppSettingsCd, 0, AppSettingsKeyword::FieldDominance}, 0);
        RunFields(50);
    }

    // Every bank wipes with a border, all its keyers are on, and the panel moves every keyer's opacity.
    void MakeBusy()
    {
        for (int bank = 0; bank < kBankCount; ++bank) {
            panel->Set(ProgramBus(bank), _TVideoInputNumber{1});
            panel->Set({bank, BankCo::Crossbar, CrossbarKeyword::Preset}, _TVideoInputNumber{2});
            panel->Set(Transi(bank, TransiKeyword::TransitionType), 0, TransType::Wipe1);
            panel->Set(Transi(bank, TransiKeyword::AutoTime), 0, U16(kAutoFrames));
            panel->Set(Transi(bank, TransiKeyword::ColorBorderWidth), I16(1024));
            panel->Set(Transi(bank, TransiKeyword::ColorBorderOn), 1);
            for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
                panel->Set(Opacity(bank, keyer), I16(4095));
                panel->Event(Transi(bank, TransiKeyword::Cut), Comp::OfKeyer(keyer));
            }
        }
        for (int bank = 0; bank < kEquippedBanks; ++bank) {
            RunEffect(bank);
        }
        PrepareDissolve();
        PrepareSequence();
        RunFields(3);
    }

    // Every channel and global level of the bank in one effect of two keyframes, played with repeat.
    void RunEffect(int bank)
    {
        const auto eachChannel = [](const auto& action) {
            for (std::uint8_t channel = 0; channel < CTEMaster::kChannels; ++channel) {
                action(static_cast<std::uint8_t>(kFirstChannelCo + channel));
            }
        };
        eachChannel([&](std::uint8_t co) {
            panel->Set({bank, co, kChannelDefaults}, std::uint8_t{1});
            panel->Set({bank, co, kFirstLight}, kLightType, kPointLight);
            panel->Set({bank, co, kWarpMode}, kRipple);
        });
        panel->Set(TransformMaster(bank, TEMasterKeyword::Enable), std::uint16_t{0x00FF});
        panel->Set(TransformMaster(bank, TEMasterKeyword::Store), kBusyEffect);
        panel->Set(TransformMaster(bank, TEMasterKeyword::EditCursorTime), kEffectLength);
        eachChannel([&](std::uint8_t co) {
            panel->Set({bank, co, kSourceView}, std::uint8_t{1}, 0.5F);
            panel->Set({bank, co, kSourceView}, std::uint8_t{2}, 1.5F);
            panel->Set({bank, co, kTargetView}, std::uint8_t{8}, 0.25F);
            panel->Set({bank, co, kFirstLight}, kLightIntensity, 1.0F);
        });
        for (std::uint8_t global = 0; global < CTEMaster::kChannels; ++global) {
            panel->Set({bank, static_cast<std::uint8_t>(kFirstGlobalCo + global), kSourceView},
                       std::uint8_t{1}, 0.8F);
        }
        panel->Set(TransformMaster(bank, TEMasterKeyword::InsertAfter));
        panel->Set(TransformMaster(bank, TEMasterKeyword::EditMode), std::uint8_t{0});
        panel->Set(TransformMaster(bank, TEMasterKeyword::PlaybackMode), kBusyEffect, kRepeat);
        panel->Set(TransformMaster(bank, TEMasterKeyword::Rewind), std::uint8_t{0});
        panel->Set(TransformMaster(bank, TEMasterKeyword::Run), std::uint8_t{0});
    }

    // A register of the dissolving bank with other opacities than the knobs give.
    void PrepareDissolve()
    {
        for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
            panel->Set(Opacity(kDissolvingBank, keyer), I16(100));
        }
        RunFields(2);
        panel->Event(Memory(kDissolvingBank, MemoKeyword::StoreSnapshot), kDissolveRegister, 0xFE, 0xFF);
        panel->Set(Memory(kDissolvingBank, MemoKeyword::AutoTime), U16(kDissolveFrames));
        RunFields(2);
    }

    // An insert goes before the element under the memory's edit cursor.
    void InsertElement(std::uint16_t before, const test::Bytes& element)
    {
        panel->Set(Memory(kSequenceBank, MemoKeyword::CursorIndex), before);
        RunFields(2);
        panel->Event(Memory(kSequenceBank, MemoKeyword::SequenceObject), before, kInsertElement, element);
        RunFields(2);
    }

    static std::uint16_t SequenceEnd()
    {
        return static_cast<std::uint16_t>(
            CMemo::GetMemo(static_cast<std::uint8_t>(kSequenceBank), kMemoCo)->State().numSeqObjects.Get() -
            1);
    }

    void PrepareSequence()
    {
        panel->Event(Memory(kSequenceBank, MemoKeyword::StoreSnapshot), kSequenceRegister, 0xFE, 0xFF);
        RunFields(2);
        panel->Set(Memory(kSequenceBank, MemoKeyword::Select), 1, kSequenceRegister);
        panel->Set(Memory(kSequenceBank, MemoKeyword::Operation), OP_MODE_EDIT);
        RunFields(2);
        const test::Bytes wait = test::Pack(SeqObjKind::WaitTime, test::U32(kSequenceWait));
        InsertElement(SequenceEnd(), wait);
        InsertElement(SequenceEnd(), test::Pack(SeqObjKind::LoopBegin, 3));
        // The loop's end comes with its begin, and the cursor stands on it: the wait goes inside.
        const std::uint16_t loopEnd =
            CMemo::GetMemo(static_cast<std::uint8_t>(kSequenceBank), kMemoCo)->State().seqObjectIndex.Get();
        panel->Event(Memory(kSequenceBank, MemoKeyword::SequenceObject), loopEnd, kInsertElement, wait);
        RunFields(2);
        panel->Set(Memory(kSequenceBank, MemoKeyword::Operation), OP_MODE_STOP);
        RunFields(2);
    }

    // The picture size of the first channel of `bank`.
    static float ChannelSize(int bank)
    {
        float size = 0;
        Locked([&] {
            size = FindObject<CTECommonVidObj>({static_cast<std::uint8_t>(bank), kFirstChannelCo})
                       ->StateRecord()
                       .mBasic.mSize;
        });
        return size;
    }

    // One field of the busy frame: the panel turns its knobs, and each bank starts a new wipe when the last
    // one is through.
    void BusyField()
    {
        if (m_field % kFieldsOfAnAuto == 0) {
            std::vector<Message> starts;
            for (int bank = 0; bank < kBankCount; ++bank) {
                starts.push_back({test::ArgClass::Event, Transi(bank, TransiKeyword::StartAuto),
                                  test::Pack(static_cast<int>(Comp::Master))});
            }
            panel->SendRun(starts);
        }
        if (m_field % kFieldsOfASequence == 0) {
            panel->SendRun({{test::ArgClass::Absolute,
                             {kSequenceBank, kMemoCo, VtrKeyword::Tmc},
                             test::Pack(static_cast<int>(VTRCTL_STOP))},
                            {test::ArgClass::Absolute,
                             {kSequenceBank, kMemoCo, VtrKeyword::Tmc},
                             test::Pack(static_cast<int>(VTRCTL_PLAY))}});
        }
        if (m_field % kFieldsOfADissolve == 0) {
            panel->SendRun({{test::ArgClass::Absolute, Memory(kDissolvingBank, MemoKeyword::Select),
                             test::Pack(1, kDissolveRegister)},
                            {test::ArgClass::Absolute, Memory(kDissolvingBank, MemoKeyword::Operation),
                             test::Pack(static_cast<int>(OP_MODE_AUTO))}});
        }
        std::vector<Message> knobs;
        const int opacity = 2048 + (m_field % 64) * 32;
        for (int bank = 0; bank < kBankCount; ++bank) {
            for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
                knobs.push_back({test::ArgClass::Absolute, Opacity(bank, keyer), test::Pack(I16(opacity))});
            }
        }
        panel->SendRun(knobs);
        RunFields(1);
        ++m_field;
        // What the panel hears would otherwise pile up in the bench, not in the frame.
        if (m_field % 256 == 0) {
            panel->Forget();
        }
    }

    // The panel stops listening before fields are timed. What it heard while the frame was made busy, some
    // ten thousand messages, goes now: dropped among the timed fields, the allocator would gather it up at
    // the frame's next large allocation, and charge that field with the bench's own clean-up.
    void Deafen()
    {
        panel->SetDeaf(true);
        panel->Forget();
        bench::SettleHeap();
    }

    // The processor time of each of `count` fields.
    template <typename Field>
    static std::vector<double> TimeFields(int count, Field field)
    {
        std::vector<double> samples;
        samples.reserve(static_cast<std::size_t>(count));
        for (int index = 0; index < count; ++index) {
            const double start = bench::ProcessCpuSeconds();
            field();
            samples.push_back(bench::ProcessCpuSeconds() - start);
        }
        return samples;
    }

    long m_field = 0;
};

TEST_F(FieldBench, Idle)
{
    RunFields(200);
    const std::vector<double> samples =
        TimeFields(static_cast<int>(bench::Setting("FRAME_BENCH_SAMPLES", 3000)), [] { RunFields(1); });
    const double mean = bench::Mean(samples);
    bench::Report("CPU for one field, idle (mean; p99 " +
                      bench::Milliseconds(bench::Percentile(samples, 0.99)) + ")",
                  bench::Milliseconds(mean), "0.3 ms", mean <= 0.3e-3);
}

TEST_F(FieldBench, Busy)
{
    MakeBusy();
    TimeFields(200, [this] { BusyField(); });
    // The wipes must really be on their way.
    const auto clip = [] {
        return test::OnBoard(test::Map().logME[1].logWipe.wash[TLogWipe::kTrans].offset[0]);
    };
    const std::uint16_t before = clip();
    BusyField();
    ASSERT_NE(clip(), before) << "the wipe of the first bank stands still";
    for (int bank = 0; bank < kEquippedBanks; ++bank) {
        const float size = ChannelSize(bank);
        BusyField();
        ASSERT_NE(ChannelSize(bank), size) << "the effect of bank " << bank << " stands still";
        ASSERT_EQ(panel->Read({bank, kFirstChannelCo, kWarpMode}), kRipple) << "no warp on bank " << bank;
    }
    ASSERT_EQ(panel->Read(Memory(kDissolvingBank, MemoKeyword::Operation)), OP_MODE_AUTO)
        << "the memory does not dissolve";
    ASSERT_EQ(CMemo::GetMemo(kSequenceBank, kMemoCo)->GetRegisterType(kSequenceRegister), REG_TYPE_SEQUENCE);
    ASSERT_EQ(panel->Read({kSequenceBank, kMemoCo, VtrKeyword::Tmc}), VTRCTL_PLAY) << "the sequence stands";
    for (int bank = 0; bank < kBankCount; ++bank) {
        const CTransiCoreParam& transition =
            *FindObject<CTransi>({static_cast<std::uint8_t>(bank), BankCo::Transi})->GetTransiCoreParam();
        for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
            ASSERT_EQ(transition.GetCompAmount(Comp::OfKeyer(keyer)), VC_AMOUNT_MAX)
                << "keyer " << keyer + 1 << " of bank " << bank << " is off";
        }
    }
    Deafen();
    const std::vector<double> samples =
        TimeFields(static_cast<int>(bench::Setting("FRAME_BENCH_SAMPLES", 3000)), [this] { BusyField(); });
    panel->SetDeaf(false);
    const double p99 = bench::Percentile(samples, 0.99);
    bench::Report("CPU for one busy field, p99 (mean " + bench::Milliseconds(bench::Mean(samples)) +
                      "): wipes with borders, all keyers, knobs, " +
                      std::to_string(2 * CTEMaster::kChannels) +
                      " transform channels with lights and warps, a memory dissolving, a sequence playing",
                  bench::Milliseconds(p99), "0.5 ms", p99 <= 0.5e-3);
}

TEST_F(FieldBench, MessagesInFullDatagrams)
{
    Locked([] { CCmdTrace::FindInstance()->StartTrace(); });
    // As many opacity sets as a datagram holds, each to a keyer and value of its own.
    std::vector<test::Bytes> datagrams;
    std::size_t messages = 0;
    for (int round = 0; round < 8; ++round) {
        test::Bytes run;
        std::size_t count = 0;
        for (int index = 0;; ++index) {
            const test::Bytes message = test::Encode(
                {test::ArgClass::Absolute, Opacity(index % kBankCount, index / kBankCount % KEY_COUNT),
                 test::Pack(I16((index * 37 + round * 101) % 4096))});
            if (run.size() + message.size() > CMsgBox::kMaxFeedbackSize) {
                break;
            }
            run.insert(run.end(), message.begin(), message.end());
            ++count;
        }
        test::Bytes datagram = test::Pack(U16(static_cast<int>(run.size())), run);
        datagrams.push_back(std::move(datagram));
        messages = count;
    }

    const long rounds = bench::Setting("FRAME_BENCH_DATAGRAMS", 4000);
    double busy = 0;
    for (long round = 0; round < rounds; ++round) {
        const double start = bench::ProcessCpuSeconds();
        panel->SendDatagram(datagrams[static_cast<std::size_t>(round) % datagrams.size()]);
        busy += bench::ProcessCpuSeconds() - start;
        // The fields between let the feedback and the trace drain, as they would on air.
        if (round % 4 == 3) {
            RunFields(1);
            panel->Forget();
        }
    }
    const double rate = static_cast<double>(messages) * static_cast<double>(rounds) / busy;
    bench::Report("keyword messages applied, " + std::to_string(messages) + " in a datagram, trace on",
                  bench::Rate(rate), "500000/s", rate >= 500'000);
    Locked([] { CCmdTrace::FindInstance()->StopTrace(); });
}

TEST_F(FieldBench, CommandToRegister)
{
    // The banks of this frame that have a board.
    std::vector<int> banks;
    for (int bank = 0; bank < kBankCount; ++bank) {
        const auto& crosspoint = test::Map().logME[bank].logCrossbar.programSrc;
        if (crosspoint && test::BackplaneAddress(crosspoint->src) != 0) {
            banks.push_back(bank);
        }
    }
    ASSERT_FALSE(banks.empty());
    int worst = 0;
    for (int trial = 0; trial < 20; ++trial) {
        const int bank = banks[static_cast<std::size_t>(trial) % banks.size()];
        const auto input = static_cast<std::uint8_t>(3 + trial % 8);
        const std::uint16_t code = test::CrossbarCode(input);
        RunFields(1 + trial % 3);
        panel->Set(ProgramBus(bank), _TVideoInputNumber{input});
        int refreshes = 0;
        while (test::OnBoard(test::Map().logME[bank].logCrossbar.programSrc) != code && refreshes < 10) {
            RunFields(1);
            ++refreshes;
        }
        worst = std::max(worst, refreshes);
    }
    bench::Report("command to board register, worst of 20 program cuts on " + std::to_string(banks.size()) +
                      " banks",
                  std::to_string(worst) + " refresh(es)", "1 refresh", worst <= 1);
}

// A memory recall of a whole bank in the busy frame: how many refreshes from the command to the bank's
// crosspoints on the board, and the processor time from the command to that refresh.
TEST_F(FieldBench, MemoryRecallOfABank)
{
    constexpr int kBank = Cd::ME1;
    constexpr int kRegister = 8;
    constexpr std::uint8_t kStored = 5;
    MakeBusy();
    TimeFields(200, [this] { BusyField(); });
    panel->Set(ProgramBus(kBank), _TVideoInputNumber{kStored});
    RunFields(3);
    panel->Event(Memory(kBank, MemoKeyword::StoreSnapshot), kRegister, 0xFE, 0xFF);
    RunFields(3);

    const std::uint16_t stored = test::CrossbarCode(kStored);
    int worstRefreshes = 0;
    double worstCpu = 0;
    Deafen();
    for (int trial = 0; trial < 20; ++trial) {
        panel->Set(ProgramBus(kBank), _TVideoInputNumber{static_cast<std::uint8_t>(1 + trial % 3)});
        for (int field = 0; field < 3 + trial % 2; ++field) {
            BusyField();
        }
        const double start = bench::ProcessCpuSeconds();
        panel->Event(Memory(kBank, MemoKeyword::RecallSnapshot), kRegister, 0xFE, 0xFF);
        // The field in which the command task takes the datagram, after that field's tick; the memory's next
        // tick recalls the register, and the refresh after it carries the bank to the board.
        RunFields(1);
        int refreshes = 0;
        while (test::OnBoard(test::Map().logME[kBank].logCrossbar.programSrc) != stored && refreshes < 10) {
            RunFields(1);
            ++refreshes;
        }
        worstCpu = std::max(worstCpu, bench::ProcessCpuSeconds() - start);
        worstRefreshes = std::max(worstRefreshes, refreshes);
    }
    panel->SetDeaf(false);
    bench::Report("memory recall of a whole bank in the busy frame, from the field that takes the command to "
                  "the board registers, worst of 20",
                  std::to_string(worstRefreshes) + " refresh(es)", "1 refresh", worstRefreshes <= 1);
    bench::Report("CPU of the two fields that take and apply that recall, worst of 20",
                  bench::Milliseconds(worstCpu), "2 ms", worstCpu <= 2e-3);
}

TEST_F(FieldBench, Memory)
{
    MakeBusy();
    const long fields = std::max(bench::Setting("FRAME_BENCH_FIELDS", 1'000'000), 40'000L);
    for (long field = 0; field < fields / 10; ++field) {
        BusyField();
    }
    // The heap swings by some hundred kilobytes as buffers fill and empty, but it comes back to the same
    // floor again and again. So the run is cut into windows, and the floor of the last window is compared
    // with that of the first: a leak of a few bytes a field lifts it by megabytes, one late allocation by a
    // few kilobytes at most. Less than a byte in sixteen fields, or 64 kB, is no growth; nor is a page or two
    // of resident memory that the host takes.
    constexpr int kWindows = 8;
    constexpr std::int64_t kOneLateAllocation = 64 * 1024;
    std::array<std::int64_t, kWindows> floors{};
    floors.fill(std::numeric_limits<std::int64_t>::max());
    panel->SetDeaf(true);
    const std::int64_t residentBefore = bench::ResidentBytes();
    std::int64_t peakResident = residentBefore;
    const double start = bench::Now();
    for (long field = 0; field < fields; ++field) {
        BusyField();
        if (field % 1000 != 0) {
            continue;
        }
        peakResident = std::max(peakResident, bench::ResidentBytes());
        std::int64_t& floor = floors[static_cast<std::size_t>(field * kWindows / fields)];
        floor = std::min(floor, bench::HeapBytes());
        // What the frame prints is kept by the bench until taken.
        TakeConsole();
    }
    panel->SetDeaf(false);
    const double seconds = bench::Now() - start;
    const std::int64_t residentGrowth = bench::ResidentBytes() - residentBefore;
    const std::int64_t heapGrowth = floors.back() - floors.front();
    const std::int64_t fieldsBetween = fields - fields / kWindows;
    bench::Report("resident memory, busy (peak)", bench::Megabytes(peakResident), "64 MB",
                  peakResident <= 64LL << 20);
    bench::Report("growth over " + std::to_string(fields) + " busy fields (" +
                      std::to_string(static_cast<int>(seconds)) + " s): resident " +
                      std::to_string(residentGrowth / 1024) + " kB, heap floor",
                  std::to_string(heapGrowth) + " bytes", "none",
                  heapGrowth < std::max<std::int64_t>(fieldsBetween / 16, kOneLateAllocation) &&
                      residentGrowth < fields);
}

}  // namespace
}  // namespace mixer
