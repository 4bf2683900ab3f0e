/*
 * Lays out the register block of a bank's wipe generators and gives each register its starting
 * value. Registers() lists the rows by function through WipeRows, which turns a group of pointers
 * into a run of neighbouring words with made-up names, and finally sorts them by address. The
 * matrix page and its RAM window stay outside this table: InitPointers sets them up as bus ports
 * beside the bound registers.
 */
#include "mixer/hardware/registers/bank/log_wipe.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr Display kDisplay{28, "%04x"};

// Ramps that run once across the picture and through zero at its centre.
constexpr Preset kXInit = Whole(0x8008);
// Read as signed, the start 0x8008 is -32760 and the step 0x005B is 91, so the ramp reaches zero
// after exactly 360 steps and 32760 after 720.
constexpr Preset kXIncr = Whole(0x005B);
constexpr Preset kYInit = Whole(0x8062);
// The start 0x8062 is -32670 and the step is 269, so the ramp stands at -121 after 121 steps and
// at 148 after 122. A change of start or step alone moves the zero off the centre.
constexpr Preset kYIncr = Whole(0x010D);

constexpr Preset kZero = Whole(0);
constexpr Preset kUnityCoefficient = Whole(0x4000);
// Code 2 in all eight two-bit fields, which makes the word 0xAAAA.
constexpr Preset kSolidMix = SetAll(&BFD_WIPE_2Bit8Wipes::codes, 2);

// Collects the rows of one wipe block, given by their offsets within it.
class WipeRows
{
public:
    explicit WipeRows(std::uint32_t base) : m_base(base) {}

    // Takes the pointer by reference, so that the row concerns the member itself and not a copy of
    // its present value.
    template <typename T>
    void Single(T*& pointer, const std::string& name, std::uint32_t offset, Preset preset)
    {
        m_table.Add({{pointer, name, m_base + offset, preset}});
    }

    void Generators(TLogWipe::PerGenerator& pointers, const std::string& kind, std::uint32_t offset,
                    Preset preset)
    {
        // The order is that of the generator numbers, so the key wipes begin at index 4, which is
        // kFirstKeyGenerator. With the kind "XInit" at offset 0x010, index 4 becomes "rwKey1XInit"
        // at 0x018.
        constexpr std::array<const char*, kWipeGenerators> kGenerators{
            "rwComplex1A", "rwComplex1B", "rwComplex2A", "rwComplex2B",
            "rwKey1",      "rwKey2",      "rwKey3",      "rwKey4"};
        for (int n = 0; n < kWipeGenerators; ++n) {
            Single(pointers[n], kGenerators[n] + kind, offset + 2 * n, preset);
        }
    }

    template <typename T>
    void Keys(TLogWipe::PerKey<T>& pointers, const std::string& kind, std::uint32_t offset, Preset preset,
              const char* owner = "Key")
    {
        // Indexed by key slot, not by generator, while the names count from 1: slot 2 of
        // "BoxLeftSide" at 0x230 is "rwKey3BoxLeftSide" at 0x234.
        for (int n = 0; n < kKeyersPerBank; ++n) {
            Single(pointers[n], os::format("rw%s%d%s", owner, n + 1, kind.c_str()), offset + 2 * n, preset);
        }
    }

    void Rotation(TLogWipe::Rotation& stage, const std::string& name, std::uint32_t offset,
                  Preset coefficientE)
    {
        // Six runs of eight words fill 0x60 bytes, so the stage at 0x120 ends where the one at
        // 0x180 begins. With A and E at unity and the rest zero, the stage passes x and y on
        // unchanged; with E at zero, y' starts as zero.
        Generators(stage.rotCoeffA, name + "RotCoeffA", offset, kUnityCoefficient);
        Generators(stage.rotCoeffB, name + "RotCoeffB", offset + 0x10, kZero);
        Generators(stage.xOffsetC, name + "XOffsetC", offset + 0x20, kZero);
        Generators(stage.rotCoeffD, name + "RotCoeffD", offset + 0x30, kZero);
        Generators(stage.rotCoeffE, name + "RotCoeffE", offset + 0x40, coefficientE);
        Generators(stage.yOffsetF, name + "YOffsetF", offset + 0x50, kZero);
    }

    void Wash(TLogWipe::WashUnit& unit, int index)
    {
        struct Names
        {
            const char* select;
            const char* owner;
            std::string kind;
        };
        // Indexed by the Wash enumeration, so the rows must keep its order.
        const Names kNames[TLogWipe::kWashUnits] = {
            {"rwForceSel", "Key", "Force"},   {"rwInhibitSel", "Key", "Inhibit"},
            {"rwWashSel", "Key", "FillWash"}, {"rwBorderWashSel", "Key", "BorderWash"},
            {"rwTEWashSel", "Key", "TEWash"}, {"rwTransClipGainSel", "Trans", ""},
        };
        using Control = BFD_WIPE_WashControl;
        constexpr Preset kControl = Set(&Control::value, 0) | Set(&Control::mode, 2) | Set(&Control::flag, 0);
        const Preset source = SetAll(&BFD_WIPE_3Bit4KeyWipes::codes, index == TLogWipe::kTrans ? 0 : 2);

        const Names& names = kNames[index];
        Single(unit.select, names.select, 0x250 + 2 * index, source);
        // Offsets, gains and controls each form a table of six units with four words per unit,
        // hence the step of 8 bytes. The gain of key 3 in kFillWash, unit 2, is at 0x290 + 16 + 4
        // = 0x2A4.
        Keys(unit.offset, names.kind + "Offset", 0x260 + 8 * index, Whole(0x1000), names.owner);
        // 0xC400 has exponent 12 and mantissa 1024, so the gain starts at 1024 / 1024 * 2^9 = 512.
        Keys(unit.gain, names.kind + "Gain", 0x290 + 8 * index, Whole(0xC400), names.owner);
        Keys(unit.control, names.kind, 0x2C0 + 8 * index, kControl, names.owner);
    }

    RegisterTable ByAddress()
    {
        // The wash rows arrive unit by unit, jumping between four address ranges, so the order of
        // the calls is not that of the registers. No two rows share an address, so the sorted
        // order is definite.
        std::ranges::sort(m_table.rows, {}, &Register::address);
        // Moves the table out of the member, so this must be the last call on the object.
        return std::move(m_table);
    }

private:
    std::uint32_t m_base = 0;
    RegisterTable m_table{kDisplay};
};

}  // namespace

RegisterTable TLogWipe::Registers()
{
    WipeRows rows(board_address::Wipe(m_bank));
    rows.Single(rwMode, "rwMode", 0x002, Set(&BFD_WIPE_Mode::enable, 1) | Set(&BFD_WIPE_Mode::newBoard, 0));
    rows.Single(rwHDelay, "rwHDelay", 0x004, Whole(0x03FA));
    rows.Single(rwMatrixDelay, "rwMatrixDelay", 0x006, Whole(0x0001));
    rows.Single(rwBoxDelay, "rwBoxDelay", 0x008, Whole(0x0049));
    rows.Single(rwUtilityDelay, "rwUtilityDelay", 0x00A, Whole(0x0019));
    rows.Single(rwTransDelay, "rwTransDelay", 0x00C, Whole(0x0035));
    rows.Single(rwSpareOut, "rwSpareOut", 0x00E, kZero);
    rows.Generators(rwXInit, "XInit", 0x010, kXInit);
    rows.Generators(rwXIncr, "XIncr", 0x020, kXIncr);
    rows.Generators(rwYInit, "YInit", 0x030, kYInit);
    rows.Generators(rwYIncr, "YIncr", 0x040, kYIncr);
    // The modulation ramps start equal to the main ones, with their gains at zero.
    rows.Generators(rwModXInit, "ModXInit", 0x050, kXInit);
    rows.Generators(rwModXIncr, "ModXIncr", 0x060, kXIncr);
    rows.Generators(rwModYInit, "ModYInit", 0x070, kYInit);
    rows.Generators(rwModYIncr, "ModYIncr", 0x080, kYIncr);
    rows.Generators(rwModXGain, "ModXGain", 0x090, kZero);
    rows.Generators(rwModYGain, "ModYGain", 0x0A0, kZero);
    rows.Rotation(wipeRotation, "Wipe", 0x0B0, kZero);
    // Sets the x and the y bit of all eight generators.
    rows.Single(rwAbsolute, "rwAbsolute", 0x110, Whole(0xFFFF));
    rows.Single(rwModXWaveSel, "rwModXWaveSel", 0x112, kZero);
    rows.Single(rwModYWaveSel, "rwModYWaveSel", 0x114, kZero);
    rows.Single(rwSquared, "rwSquared", 0x116, kZero);
    rows.Rotation(solid1, "Solid1", 0x120, kUnityCoefficient);
    rows.Rotation(solid2, "Solid2", 0x180, kUnityCoefficient);
    rows.Single(solid1Absolute, "solid1Absolute", 0x1E0, kZero);
    rows.Single(rwSolid1XYNamCtrl, "rwSolid1XYNamCtrl", 0x1E2, kSolidMix);
    rows.Single(solid2Absolute, "solid2Absolute", 0x1E4, kZero);
    rows.Single(rwSolid2XYNamCtrl, "rwSolid2XYNamCtrl", 0x1E6, kSolidMix);
    rows.Single(rwOutputXYNamCtrl, "rwOutputXYNamCtrl", 0x1E8, kZero);
    rows.Single(rwCircleSel, "rwCircleSel", 0x1EA, kZero);
    rows.Single(rwHeartSel_CatEyeSel, "rwHeartSel_CatEyeSel", 0x1EC, kZero);
    rows.Single(rwMatrixSel_SplitEnable, "rwMatrixSel_SplitEnable", 0x1EE, kZero);
    rows.Generators(rwMatrixPattern, "MatrixPattern", 0x1F0, kZero);
    rows.Generators(rwSplitOffset, "SplitOffset", 0x210, kZero);
    rows.Single(rwComplex1PatternMixCoeff, "rwComplex1PatternMixCoeff", 0x220, kZero);
    rows.Single(rwComplex2PatternMixCoeff, "rwComplex2PatternMixCoeff", 0x222, kZero);
    rows.Single(rwBoxXInit, "rwBoxXInit", 0x228, kXInit);
    rows.Single(rwBoxXIncr, "rwBoxXIncr", 0x22A, kXIncr);
    rows.Single(rwBoxYInit, "rwBoxYInit", 0x22C, kYInit);
    rows.Single(rwBoxYIncr, "rwBoxYIncr", 0x22E, kYIncr);
    // As signed numbers the sides are -256 and 256, which puts each box evenly around the zero of
    // the ramps.
    rows.Keys(rwBoxLeftSide, "BoxLeftSide", 0x230, Whole(0xFF00));
    rows.Keys(rwBoxTopSide, "BoxTopSide", 0x238, Whole(0xFF00));
    rows.Keys(rwBoxRightSide, "BoxRightSide", 0x240, Whole(0x0100));
    rows.Keys(rwBoxBottomSide, "BoxBottomSide", 0x248, Whole(0x0100));
    for (int unit = 0; unit < kWashUnits; ++unit) {
        rows.Wash(wash[unit], unit);
    }
    return rows.ByAddress();
}

void TLogWipe::InitPointers(const CLogInOutMap& map, int bank)
{
    if (!ASSERT_TEXT(bank < kMappedBanks, "cd<=CD_ME3")) {
        return;
    }
    m_bank = bank;
    // The page port is the first word of the block, at offset 0, which is why the table starts at
    // 0x002. Both ports depend on the bank and stay as they were if the check above fails.
    rwMatrixPage = BusRegister(board_address::Wipe(bank));
    rwMatrixRam = BusRegister(board_address::MatrixRam(bank));
    BindRegisters(map);
}

void TLogWipe::PrintState(FILE* file)
{
    PrintName(file);
    // The matrix RAM has no row in the table, so its line is written by hand with the address and
    // "n/a" for the contents. It uses the table's column width to line up with the rows below.
    std::fprintf(file, "%-*s:#%08xn/a\n", kDisplay.column, "rwMatrixRam", rwMatrixRam.BusAddress());
    TLogInOutMap::PrintState(file);
}

}  // namespace mixer
