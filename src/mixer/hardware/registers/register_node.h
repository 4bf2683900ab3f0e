// The base of every node of the register map. A node keeps typed pointers into the boards' out-map images;
// a driver changes the hardware by storing through one, holding semMVideoObject. A register that this frame
// lacks points at the node's dummy word, so a store never has to test for it.
#pragma once

#include "mixer/core/objects/object.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/hardware/registers/board_addresses.h"
#include "mixer/hardware/registers/register_table.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace mixer {

class BusRegister;
class CLogInOutMap;
class TLogCrosspoint;

// Who asked for a pointer, for the message about an invalid one.
struct CallSite
{
    const char* file = nullptr;
    const char* function = nullptr;
    int line = 0;

    static CallSite Here(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                         int line = __builtin_LINE())
    {
        return {file, function, line};
    }
};

// The place of `size` bytes at a backplane address in its board's out-map. Null for board_address::kNone,
// and, with a message on the console, when they do not lie wholly inside an image.
void* LocateInOutmap(const CLogInOutMap& map, std::uint32_t address, std::size_t size, const CallSite& site);

// Points `member` at a register or a window of registers. It keeps its value if there is no such place.
template <typename T>
void SetPointerLogInOutMap(T*& member, const CLogInOutMap& map, std::uint32_t address,
                           const CallSite& site = CallSite::Here())
{
    if (void* location = LocateInOutmap(map, address, sizeof(T), site)) {
        member = static_cast<T*>(location);
    }
}

// The bus address at which the board holds the register behind a node's pointer; 0 for a dummy word.
std::uint32_t BoardAddressOf(const void* pointer);

class TLogInOutMap : public CObject
{
public:
    TLogInOutMap(const TLogInOutMap&) = delete;
    TLogInOutMap& operator=(const TLogInOutMap&) = delete;

    const char* GetName() const override { return "TLGIOMAP"; }

    // Names this node and everything below it.
    void InitTree(TLogInOutMap* parent, const char* name);

    // Both cover the node's own table first and then its children.
    virtual void SetToDefault();
    virtual void PrintState(FILE* file);

    // What PrintState writes, taken in one go: output may wait, and a rebuild meanwhile replaces crosspoints.
    std::string StateText();
    void PrintOnConsole();

    // Whether every pointer of the table lies in an image or on the dummy word; prints those that do not.
    virtual bool CheckState(FILE* file);

    // The path from the root, each name followed by a point.
    void PrintName(FILE* file) const;

    // One line: path, label, board address and the masked value of a register that is `width` bytes wide.
    // For a pointer that is no register, a `format` without a conversion is printed as it stands.
    void PrintVal(FILE* file, const char* label, const char* format, const void* pointer, std::uint32_t mask,
                  std::size_t width = sizeof(std::uint16_t)) const;

    bool CheckVal(FILE* file, const char* name, const void* pointer) const;

    // Switches a crosspoint. Does nothing without one, or for the "no source" number.
    static void SetOutput(EVideoInputNumber source, TLogCrosspoint* crosspoint);

protected:
    struct Child
    {
        TLogInOutMap* node = nullptr;
        std::string name;
    };

    TLogInOutMap() = default;

    virtual RegisterTable Registers() { return {}; }

    // In the order in which they get their defaults and are printed.
    virtual std::vector<Child> Children() { return {}; }

    template <typename Node, std::size_t Count>
    static void AddNumbered(std::vector<Child>& children, std::array<Node, Count>& nodes,
                            const std::string& name)
    {
        for (std::size_t index = 0; index < Count; ++index) {
            children.push_back({&nodes[index], name + '[' + std::to_string(index) + ']'});
        }
    }

    // For the constructor: points every register of the table at the dummy word.
    void ParkRegisters();

    // For InitPointers, at start-up and after every change of boards.
    void BindRegisters(const CLogInOutMap& map, const CallSite& site = CallSite::Here());

    std::unique_ptr<TLogCrosspoint> MakeCrosspoint(const CLogInOutMap& map, std::uint32_t address,
                                                   const char* name);

    void PrintRegisters(FILE* file, const RegisterTable& table) const;
    void PrintCrosspoint(FILE* file, TLogCrosspoint* crosspoint, const char* labelIfMissing) const;
    void PrintUnbuffered(FILE* file, const char* name, int column, const BusRegister& port) const;

    // Like PrintVal, but shows only where the thing lies.
    void PrintAddress(FILE* file, const char* label, const void* pointer) const;

private:
    void PrintOutsideMap(FILE* file, const char* format, const void* pointer) const;

    std::uint32_t m_dummy = 0;
    TLogInOutMap* m_pParent = nullptr;
    std::string m_name;
};

}  // namespace mixer
