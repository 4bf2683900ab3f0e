// A pair of matte colours on a bank board: the fill or border matte of a keyer, or the wash of a mixer time
// slice. Luma is the 10-bit level minus 64, and chroma the level minus 512.
#pragma once

#include "mixer/hardware/registers/bank/key_fields.h"
#include "mixer/hardware/registers/bank/mixer_fields.h"
#include "mixer/hardware/registers/register_node.h"

namespace mixer {

class TLogMeMatte : public TLogInOutMap
{
public:
    // The types of a keyer's blocks. With the transition's co, the type is the time slice.
    static constexpr std::uint8_t kFillType = 0x60;
    static constexpr std::uint8_t kBorderType = 0x70;

    struct Entry
    {
        std::uint16_t* y{};
        std::int16_t* cr{};
        std::int16_t* cb{};

        // The word that selects the colours' sources: sourceT for a time slice, sourceK for a border. The
        // other one, and both of a fill matte, stay on the dummy word.
        BFD_MIXER_Control_02* sourceT{};
        BFD_PSEUDO_COLOR_control_02* sourceK{};

        // What the node was bound with; all 0 if it never was.
        std::uint8_t cd = 0;
        std::uint8_t co = 0;
        std::uint8_t kw = 0;
    };

    TLogMeMatte() { ParkRegisters(); }

    // Leaves the node as it is for a block that this frame does not have.
    void InitPointers(const CLogInOutMap& map, int bank, std::uint8_t co, std::uint8_t type);
    void PrintState(FILE* file) override;

    std::array<Entry, 2> matte;

private:
    struct Layout
    {
        std::uint32_t firstLuma = 0;
        std::uint32_t crAboveCb = 0;
        std::uint32_t sourceT = board_address::kNone;
        std::uint32_t sourceK = board_address::kNone;
    };

    static std::optional<Layout> LayoutOf(int bank, std::uint8_t co, std::uint8_t type);
    RegisterTable Registers() override;

    Layout m_layout;
};

}  // namespace mixer
