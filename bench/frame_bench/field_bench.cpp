// The whole application with its simulated boards on the virtual clock: what a field costs idle and busy,
// how fast keyword messages are applied, how soon a command reaches a register, and what the process holds.
// Time stands still on the virtual clock while the frame works, so the processor time of a field is all its
// own.

#include "measures.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/system/diagnosis/cmd_trace.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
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
        RunFields(3);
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
    for (int bank = 0; bank < kBankCount; ++bank) {
        const CTransiCoreParam& transition =
            *FindObject<CTransi>({static_cast<std::uint8_t>(bank), BankCo::Transi})->GetTransiCoreParam();
        for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
            ASSERT_EQ(transition.GetCompAmount(Comp::OfKeyer(keyer)), VC_AMOUNT_MAX)
                << "keyer " << keyer + 1 << " of bank " << bank << " is off";
        }
    }
    const std::vector<double> samples =
        TimeFields(static_cast<int>(bench::Setting("FRAME_BENCH_SAMPLES", 3000)), [this] { BusyField(); });
    const double p99 = bench::Percentile(samples, 0.99);
    bench::Report("CPU for one busy field, p99 (mean " + bench::Milliseconds(bench::Mean(samples)) + ")",
                  bench::Milliseconds(p99), "1 ms", p99 <= 1e-3);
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

TEST_F(FieldBench, Memory)
{
    MakeBusy();
    const long fields = std::max(bench::Setting("FRAME_BENCH_FIELDS", 1'000'000), 40'000L);
    for (long field = 0; field < fields / 10; ++field) {
        BusyField();
    }
    // The heap swings by some hundred kilobytes as buffers fill and empty, so the peaks of the first and the
    // last quarter are compared: a leak of a few bytes a field shows there. A page or two of resident memory
    // comes with the host; less than a byte a field is no growth.
    const std::int64_t residentBefore = bench::ResidentBytes();
    std::int64_t peakResident = residentBefore;
    std::int64_t firstHeapPeak = 0;
    std::int64_t lastHeapPeak = 0;
    const double start = bench::Now();
    for (long field = 0; field < fields; ++field) {
        BusyField();
        if (field % 1000 != 0) {
            continue;
        }
        peakResident = std::max(peakResident, bench::ResidentBytes());
        if (field < fields / 4) {
            firstHeapPeak = std::max(firstHeapPeak, bench::HeapBytes());
        } else if (field >= fields - fields / 4) {
            lastHeapPeak = std::max(lastHeapPeak, bench::HeapBytes());
        }
        // What the frame prints is kept by the bench until taken.
        TakeConsole();
    }
    const double seconds = bench::Now() - start;
    const std::int64_t residentGrowth = bench::ResidentBytes() - residentBefore;
    const std::int64_t heapGrowth = lastHeapPeak - firstHeapPeak;
    bench::Report("resident memory, busy (peak)", bench::Megabytes(peakResident), "64 MB",
                  peakResident <= 64LL << 20);
    bench::Report("growth over " + std::to_string(fields) + " busy fields (" +
                      std::to_string(static_cast<int>(seconds)) + " s): resident " +
                      std::to_string(residentGrowth / 1024) + " kB, heap peaks",
                  std::to_string(heapGrowth) + " bytes", "none", heapGrowth <= 0 && residentGrowth < fields);
}

}  // namespace
}  // namespace mixer
