// The description of a node's registers. Each node has one table, and the node base class parks, binds,
// presets and prints the registers from it. Tables are built on demand: none of this is on the write path.
#pragma once

#include "mixer/hardware/registers/field.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mixer {

// How a register appears in a print of the map.
struct Display
{
    int column = 0;                   // the name is padded to this width, then comes the colon
    const char* format = "0x%-4.4x";  // null: the register is not printed
    std::uint32_t mask = ~0u;         // the bits shown, moved down to bit 0
};

constexpr Display kHidden{0, nullptr};

// One row: a pointer member of the node, and what is known about the register behind it.
class Register
{
public:
    template <typename T>
    Register(T*& pointer, std::string name, std::uint32_t address, Preset preset = kNoPreset,
             std::optional<Display> display = std::nullopt)
        : name(std::move(name)), address(address), preset(preset), display(display), width(sizeof(T)),
          m_pointer(&pointer)
    {
        static_assert(sizeof(T) <= sizeof(std::uint32_t), "a register must fit the dummy word");
    }

    void* Location() const
    {
        void* location = nullptr;
        std::memcpy(&location, m_pointer, sizeof(location));
        return location;
    }

    void PointAt(void* location) const { std::memcpy(m_pointer, &location, sizeof(location)); }

    std::string name;
    std::uint32_t address = 0;  // backplane address, or board_address::kNone
    Preset preset;
    std::optional<Display> display;  // without one, the table's
    std::size_t width = 0;           // bytes

private:
    void* m_pointer = nullptr;
};

struct RegisterTable
{
    Display display;
    std::vector<Register> rows;

    void Add(std::initializer_list<Register> more) { rows.insert(rows.end(), more); }
};

}  // namespace mixer
