// What a memory recall does to the background buses, and the holds that keep a bus out of it.
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/buses/crossbar.h"
#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;

constexpr std::uint8_t kBank = Cd::ME1;
constexpr _TCmdDestObj kBankMemory{kBank, 0x0E};
constexpr _TCmdDestObj kMasterMemory{0x1E, 0};
constexpr Target kProgram{kBank, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kPreset{kBank, BankCo::Crossbar, CrossbarKeyword::Preset};
constexpr Target kProgramHold{kBank, BankCo::Crossbar, CrossbarKeyword::MemoPgmHold};
constexpr Target kPresetHold{kBank, BankCo::Crossbar, CrossbarKeyword::MemoPstHold};

// A stored crossbar: program, preset, reserved, then the four hold flags.
Bytes Stored(std::uint8_t program, std::uint8_t preset, std::array<std::uint8_t, 4> holds = {})
{
    Bytes bytes(20, 0);
    bytes[0] = program;
    bytes[4] = preset;
    std::ranges::copy(holds, bytes.begin() + 12);
    return bytes;
}

class CrossbarMemoryTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        test::FrameTest::SetUp();
        panel->Set(kProgram, _TVideoInputNumber{5});
        panel->Set(kPreset, _TVideoInputNumber{6});
        RunFields(3);
    }

    // The sources after the recall, and whether each bus counts as recalled.
    std::array<int, 4> Recall(const Bytes& stored, _TCmdDestObj memory, std::uint16_t options = 0)
    {
        std::array<int, 4> result{};
        Locked([&] {
            CCrossbar* crossbar = FindCrossbar(kBank);
            crossbar->RecallExtraNotify(memory);
            crossbar->RecallExtraFrom(stored, options, memory);
            result = {crossbar->GetPgmSource().input, crossbar->GetPstSource().input,
                      crossbar->Recalled(TALLY_PROGRAM_KW), crossbar->Recalled(TALLY_PRESET_KW)};
        });
        return result;
    }
};

TEST_F(CrossbarMemoryTest, AHoldIsAnsweredForBothKindsOfMemory)
{
    panel->Set(kProgramHold, kBankMemory, std::uint8_t{1});
    panel->Set(kPresetHold, kMasterMemory, std::uint8_t{1});
    // A memory of another bank holds nothing here.
    panel->Set(kPresetHold, _TCmdDestObj{Cd::ME2, 0x0E}, std::uint8_t{1});
    EXPECT_EQ(panel->ReadAll(kProgramHold), (std::vector<Bytes>{{kBank, 0x0E, 1}, {0x1E, 0, 0}}));
    EXPECT_EQ(panel->ReadAll(kPresetHold), (std::vector<Bytes>{{kBank, 0x0E, 0}, {0x1E, 0, 1}}));
}

TEST_F(CrossbarMemoryTest, ARecallPassesTheHeldBusesAndTheBanksOwnOutput)
{
    panel->Set(kProgramHold, kBankMemory, std::uint8_t{1});
    EXPECT_EQ(Recall(Stored(9, 10), kBankMemory), (std::array{5, 10, 0, 1}));

    // The hold is one of bank memories only.
    EXPECT_EQ(Recall(Stored(11, 12), kMasterMemory), (std::array{11, 12, 1, 1}));

    // The memory's own holds count when they are recalled with it, and then stay.
    EXPECT_EQ(Recall(Stored(13, 14, {0, 0, 1, 0}), kBankMemory, CCrossbar::kRecallHolds),
              (std::array{13, 12, 1, 1}));
    EXPECT_EQ(panel->ReadAll(kPresetHold).front(), (Bytes{kBank, 0x0E, 1}));

    // Without that they are the ones the crossbar had.
    EXPECT_EQ(Recall(Stored(15, 16, {1, 0, 0, 0}), kBankMemory), (std::array{15, 12, 1, 1}));

    const std::uint8_t ownOutput = IN_PROGRAM_PP + kBank;
    panel->Set(kPresetHold, kBankMemory, std::uint8_t{0});
    EXPECT_EQ(Recall(Stored(ownOutput, 7), kMasterMemory), (std::array{15, 7, 1, 1}));
}

}  // namespace
}  // namespace mixer
