// The wipe generators of a bank. Generators 0 to 3 are the halves A and B of the two complex wipes; 4 to 7
// are the key wipes, which also have a box mask and six wash units each, indexed by key slot (generator - 4).
// The wipe calculation writes all of it.
#pragma once

#include "mixer/hardware/registers/bus_register.h"
#include "mixer/hardware/registers/register_node.h"

namespace mixer {

constexpr int kWipeGenerators = 8;
constexpr int kFirstKeyGenerator = 4;

union BFD_WIPE_Mode
{
    std::uint16_t word;
    Field<0> enable;
    Field<4> newBoard;  // for bank boards of hardware index 50 or more
};

union BFD_WIPE_8BitXY
{
    void SetBitX(int generator, bool on) { x.Set(generator, on); }
    void SetBitY(int generator, bool on) { y.Set(generator, on); }

    std::uint16_t word;
    FieldArray<0, 1, kWipeGenerators> x;
    FieldArray<8, 1, kWipeGenerators> y;
};

union BFD_WIPE_16SingleBit
{
    void SetBit(int bit, bool on) { bits.Set(bit, on); }

    std::uint16_t word;
    FieldArray<0, 1, 16> bits;
};

union BFD_WIPE_2Bit8Wipes
{
    void SetBits(int generator, unsigned value) { codes.Set(generator, value); }

    std::uint16_t word;
    FieldArray<0, 2, kWipeGenerators> codes;
};

union BFD_WIPE_3Bit4KeyWipes
{
    void SetBits(int slot, unsigned value) { codes.Set(slot, value); }

    std::uint16_t word;
    FieldArray<0, 3, kKeyersPerBank, 4> codes;
};

// Stands for mantissa / 1024 * 2^(exponent - 3).
union BFD_WIPE_Float
{
    std::uint16_t word;
    Field<0, 12> mantissa;
    Field<12, 4> exponent;
};

union BFD_WIPE_WashControl
{
    std::uint16_t word;
    Field<0, 11> value;
    Field<12, 2> mode;
    Field<15> flag;
};

class TLogWipe : public TLogInOutMap
{
public:
    static constexpr std::uint32_t kMatrixPageWords = 512;

    using PerGenerator = std::array<std::uint16_t*, kWipeGenerators>;
    template <typename T = std::uint16_t>
    using PerKey = std::array<T*, kKeyersPerBank>;

    // x' = A x + B y + C, y' = D x + E y + F.
    struct Rotation
    {
        PerGenerator rotCoeffA{};
        PerGenerator rotCoeffB{};
        PerGenerator xOffsetC{};
        PerGenerator rotCoeffD{};
        PerGenerator rotCoeffE{};
        PerGenerator yOffsetF{};
    };

    // Also the wash types of the wipe calculation.
    enum Wash
    {
        kForce,
        kInhibit,
        kFillWash,
        kBorderWash,
        kTEWash,
        kTrans,
        kWashUnits
    };

    struct WashUnit
    {
        BFD_WIPE_3Bit4KeyWipes* select{};
        PerKey<> offset{};
        PerKey<BFD_WIPE_Float> gain{};
        PerKey<BFD_WIPE_WashControl> control{};
    };

    TLogWipe() { ParkRegisters(); }
    void InitPointers(const CLogInOutMap& map, int bank);
    void PrintState(FILE* file) override;

    // The matrix RAM is not in the image: select a page, then write its words through the window.
    BusRegister rwMatrixPage;
    BusRegister rwMatrixRam;

    BFD_WIPE_Mode* rwMode{};
    std::uint16_t* rwHDelay{};
    std::uint16_t* rwMatrixDelay{};
    std::uint16_t* rwBoxDelay{};
    std::uint16_t* rwUtilityDelay{};
    std::uint16_t* rwTransDelay{};
    std::uint16_t* rwSpareOut{};

    // Ramps and their modulation.
    PerGenerator rwXInit{};
    PerGenerator rwXIncr{};
    PerGenerator rwYInit{};
    PerGenerator rwYIncr{};
    PerGenerator rwModXInit{};
    PerGenerator rwModXIncr{};
    PerGenerator rwModYInit{};
    PerGenerator rwModYIncr{};
    PerGenerator rwModXGain{};
    PerGenerator rwModYGain{};
    Rotation wipeRotation;
    BFD_WIPE_8BitXY* rwAbsolute{};
    BFD_WIPE_2Bit8Wipes* rwModXWaveSel{};
    BFD_WIPE_2Bit8Wipes* rwModYWaveSel{};

    // The two solids and how they combine.
    BFD_WIPE_8BitXY* rwSquared{};  // solid 1 only
    Rotation solid1;
    Rotation solid2;
    BFD_WIPE_8BitXY* solid1Absolute{};
    BFD_WIPE_2Bit8Wipes* rwSolid1XYNamCtrl{};
    BFD_WIPE_8BitXY* solid2Absolute{};
    BFD_WIPE_2Bit8Wipes* rwSolid2XYNamCtrl{};
    BFD_WIPE_2Bit8Wipes* rwOutputXYNamCtrl{};

    // Shapes. Of a word with two names, the second takes bits 8 to 15.
    BFD_WIPE_16SingleBit* rwCircleSel{};
    BFD_WIPE_16SingleBit* rwHeartSel_CatEyeSel{};
    BFD_WIPE_16SingleBit* rwMatrixSel_SplitEnable{};
    PerGenerator rwMatrixPattern{};
    PerGenerator rwSplitOffset{};
    std::uint16_t* rwComplex1PatternMixCoeff{};  // bits 0 to 11 the coefficient, 12 and 13 the type of mix
    std::uint16_t* rwComplex2PatternMixCoeff{};

    // The box masks share one pair of ramps.
    std::uint16_t* rwBoxXInit{};
    std::uint16_t* rwBoxXIncr{};
    std::uint16_t* rwBoxYInit{};
    std::uint16_t* rwBoxYIncr{};
    PerKey<> rwBoxLeftSide{};
    PerKey<> rwBoxTopSide{};
    PerKey<> rwBoxRightSide{};
    PerKey<> rwBoxBottomSide{};

    std::array<WashUnit, kWashUnits> wash;

private:
    RegisterTable Registers() override;

    int m_bank = 0;
};

}  // namespace mixer
