/*
 * Implements the common behaviour of the register map's nodes. A node describes its registers in a
 * table and names its children; binding, defaults, printing and checking all walk that table, and
 * the last three then descend to the children. Register pointers first go to a dummy word and move
 * into the out-map when an address can be located. InitTree supplies the parents and names from
 * which printed paths are built.
 */
#include "mixer/hardware/registers/register_node.h"

#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/registers/bus_register.h"
#include "mixer/hardware/registers/log_crosspoint.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "platform/io/console.h"

#include <bit>
#include <cstdlib>

namespace mixer {
namespace {

// Copies bytes, so the location need not be aligned. The width must not exceed 4, and a narrower
// value lands in the low bits only on a little-endian host.
std::uint32_t ReadRegister(const void* location, std::size_t width)
{
    std::uint32_t value = 0;
    std::memcpy(&value, location, width);
    return value;
}

void StorePreset(const Register& row)
{
    // Bits outside the mask survive: 0x1234 with mask 0x00F0 and value 0x0050 gives 0x1204, then
    // 0x1254. The value must lie within the mask, or it would disturb its neighbours.
    const std::uint32_t kept = ReadRegister(row.Location(), row.width) & ~row.preset.mask;
    const std::uint32_t value = kept | row.preset.value;
    std::memcpy(row.Location(), &value, row.width);
}

}  // namespace

// Returns null quietly for kNone, which marks a register that is absent on purpose, but reports an
// address that falls outside the image together with the caller's position. The frame hardware
// must exist by then.
void* LocateInOutmap(const CLogInOutMap& map, std::uint32_t address, std::size_t size, const CallSite& site)
{
    using namespace board_address;
    if (address == kNone) {
        return nullptr;
    }

    // Summed as numbers, because the board may have no image or a shorter one.
    const auto image = reinterpret_cast<std::uintptr_t>(map.GetOutmapFromPhysAddress(address & kBoardMask));
    void* location = reinterpret_cast<void*>(image + ((address - kWindowBase) & kWindowMask));
    // The image is tested by itself, because adding an offset to a null image gives a location
    // that is not null.
    if (image == 0 || !CMainframeHardware::FindInstance()->IsValidMapPtr(location, static_cast<int>(size))) {
        os::printf("%s:%s:%d INVALID MAP POINTER %p !\n", site.file, site.function, site.line, location);
        return nullptr;
    }
    return location;
}

std::uint32_t BoardAddressOf(const void* pointer)
{
    return CLogInOutMapBase::GetPhysAddressFromInOutmap(static_cast<const std::uint8_t*>(pointer));
}

void TLogInOutMap::InitTree(TLogInOutMap* parent, const char* name)
{
    m_pParent = parent;
    m_name = name;
    for (const Child& child : Children()) {
        child.node->InitTree(this, child.name.c_str());
    }
}

// Has to be called from the constructor of the class that defines Registers: during a base
// constructor the virtual call would not reach the derived table.
void TLogInOutMap::ParkRegisters()
{
    for (const Register& row : Registers().rows) {
        row.PointAt(&m_dummy);
    }
}

void TLogInOutMap::BindRegisters(const CLogInOutMap& map, const CallSite& site)
{
    for (const Register& row : Registers().rows) {
        // A register that cannot be located keeps its former target, which is the dummy after
        // ParkRegisters, so its pointer does not become null.
        if (void* location = LocateInOutmap(map, row.address, row.width, site)) {
            row.PointAt(location);
        }
    }
}

std::unique_ptr<TLogCrosspoint> TLogInOutMap::MakeCrosspoint(const CLogInOutMap& map, std::uint32_t address,
                                                             const char* name)
{
    auto crosspoint = std::make_unique<TLogCrosspointKP6182>(map, address);
    crosspoint->InitTree(this, name);
    return crosspoint;
}

void TLogInOutMap::SetToDefault()
{
    for (const Register& row : Registers().rows) {
        StorePreset(row);
    }
    for (const Child& child : Children()) {
        child.node->SetToDefault();
    }
}

void TLogInOutMap::SetOutput(EVideoInputNumber source, TLogCrosspoint* crosspoint)
{
    // kExtendedInput leaves the crosspoint on its present source.
    if (crosspoint != nullptr && source != kExtendedInput) {
        crosspoint->SetSrc(source);
    }
}

void TLogInOutMap::PrintState(FILE* file)
{
    PrintRegisters(file, Registers());
    for (const Child& child : Children()) {
        child.node->PrintState(file);
    }
}

std::string TLogInOutMap::StateText()
{
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr) {
        return {};
    }
    PrintState(memory);
    // The stream must be closed before the text is built, because buffer and size are final only
    // then. The buffer comes from malloc and is ours to free.
    std::fclose(memory);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

void TLogInOutMap::PrintOnConsole()
{
    os::print(StateText());
}

void TLogInOutMap::PrintName(FILE* file) const
{
    // The parent prints first, so the path reads from the root down.
    if (m_pParent != nullptr) {
        m_pParent->PrintName(file);
    }
    std::fprintf(file, "%s.", m_name.c_str());
}

void TLogInOutMap::PrintRegisters(FILE* file, const RegisterTable& table) const
{
    for (const Register& row : table.rows) {
        // A row's own display wins over the table's, and a null format hides the row.
        const Display display = row.display.value_or(table.display);
        if (display.format != nullptr) {
            const std::string label = os::format("%-*s:", display.column, row.name.c_str());
            PrintVal(file, label.c_str(), display.format, row.Location(), display.mask, row.width);
        }
    }
}

void TLogInOutMap::PrintVal(FILE* file, const char* label, const char* format, const void* pointer,
                            std::uint32_t mask, std::size_t width) const
{
    PrintName(file);
    std::fprintf(file, "%s", label);
    // Address 0 means the pointer lies outside the out-map, and then it must not be read.
    if (const std::uint32_t address = BoardAddressOf(pointer); address != 0) {
        std::fprintf(file, "@%-8.8x  ", address);
        if (format != nullptr) {
            // Moves the masked field down to bit 0: mask 0x0180 shifts by 7, so a register of
            // 0x0100 prints 2. A zero mask is handled apart, since countr_zero would give 32 and a
            // shift that wide is undefined.
            const int shift = mask != 0 ? std::countr_zero(mask) : 0;
            std::fprintf(file, format, (ReadRegister(pointer, width) & mask) >> shift);
        }
    } else {
        PrintOutsideMap(file, format, pointer);
    }
    std::fprintf(file, "\n");
}

void TLogInOutMap::PrintOutsideMap(FILE* file, const char* format, const void* pointer) const
{
    if (pointer == &m_dummy) {
        std::fprintf(file, "@dummy     n/a");
    } else if (format == nullptr) {
        std::fprintf(file, "#%-8.8lx  n/a", reinterpret_cast<unsigned long>(pointer));
    } else if (format[0] == '%') {
        // The format is meant for a register value and cannot take a pointer.
        std::fprintf(file, "#%pn/a", pointer);
    } else {
        // Text without a leading percent sign stands for the value itself, such as the "NULL" that
        // PrintCrosspoint passes.
        std::fprintf(file, "%s", format);
    }
}

void TLogInOutMap::PrintAddress(FILE* file, const char* label, const void* pointer) const
{
    PrintVal(file, label, nullptr, pointer, 0);
}

void TLogInOutMap::PrintCrosspoint(FILE* file, TLogCrosspoint* crosspoint, const char* labelIfMissing) const
{
    if (crosspoint != nullptr) {
        crosspoint->PrintState(file);
    } else {
        PrintVal(file, labelIfMissing, "NULL", nullptr, 0);
    }
}

void TLogInOutMap::PrintUnbuffered(FILE* file, const char* name, int column, const BusRegister& port) const
{
    PrintName(file);
    std::fprintf(file, "%-*s:@0x%08x %04x (unbuffered)\n", column, name, port.BusAddress(), port.Read());
}

bool TLogInOutMap::CheckState(FILE* file)
{
    bool sound = true;
    for (const Register& row : Registers().rows) {
        // The result is combined with &= and not &&, so the walk goes on after a failure and one
        // run lists each bad pointer.
        sound &= CheckVal(file, row.name.c_str(), row.Location());
    }
    for (const Child& child : Children()) {
        sound &= child.node->CheckState(file);
    }
    return sound;
}

bool TLogInOutMap::CheckVal(FILE* file, const char* name, const void* pointer) const
{
    // The dummy counts as sound, because a register of an unequipped part stays there by design.
    if (pointer == &m_dummy || BoardAddressOf(pointer) != 0) {
        return true;
    }
    PrintName(file);
    std::fprintf(file, pointer == nullptr ? "%s (NULL)\n" : "%s (ILLEGAL)\n", name);
    return false;
}

}  // namespace mixer
