// Shell commands that list the application's objects, show them and switch their debug output. An object is
// named by its name, in any case, or by its number in ShowObjects. They take no lock.
#include "mixer/core/objects/object.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <array>
#include <string>

namespace mixer {
namespace {

// The width of the printed rules; the listing itself is not cut to it.
constexpr std::size_t kRuleLength = 80;

// The masks that `Debug` offers by number: all, TRC1 to TRC8, and as number 10 FTRC.
constexpr std::array<std::uint32_t, 16> kDebugMasks{0xFFF0, 0x10,  0x20,  0x40, 0x80,  0x100,
                                                    0x200,  0x400, 0x800, 0,    0x1000};

// Folds only a to z and independently of any locale: 'q' gives 'Q', while '_' and digits stay as
// they are.
char Upper(char character)
{
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

bool NameCompare(std::string_view first, std::string_view second)
{
    return std::ranges::equal(first, second, {}, Upper, Upper);
}

bool NameFind(std::string_view name, std::string_view pattern)
{
    // The search gives an empty range for an empty pattern as well as for no match, so the empty
    // pattern is let through first and matches every name.
    return pattern.empty() || !std::ranges::search(name, pattern, {}, Upper, Upper).empty();
}

// Walks the list from its head and gives the first object whose name matches, or null for a null
// name or no match. Of two objects with the same name only the earlier can be reached this way.
CObject* GetObject(const char* name)
{
    CObject* object = name != nullptr ? CObject::GetFirstObject() : nullptr;
    while (object != nullptr && !NameCompare(object->GetName(), name)) {
        object = object->GetNextObject();
    }
    return object;
}

// Counting starts at 1, so number 3 takes two steps from the head. Zero, a negative number or one
// past the end gives null.
CObject* GetObject(int number)
{
    CObject* object = number > 0 ? CObject::GetFirstObject() : nullptr;
    for (; object != nullptr && number > 1; --number) {
        object = object->GetNextObject();
    }
    return object;
}

void ShowObjects(const char* filter)
{
    if (CObject::GetFirstObject() == nullptr) {
        os::print("no objects!\n");
        return;
    }

    // Printing lets other tasks run, whose messages are objects too. So the walk ends before anything is
    // printed.
    std::string listing;
    int number = 0;
    int listed = 0;
    for (const CObject* object = CObject::GetFirstObject(); object != nullptr;
         object = object->GetNextObject()) {
        // Objects that the filter drops are counted too, so the printed number is the one that
        // GetObject(int) takes. It holds only until the list changes.
        ++number;
        if (filter == nullptr || NameFind(object->GetName(), filter)) {
            listing +=
                os::format("%4i.%-16s [%p]  ", number, object->GetName(), static_cast<const void*>(object));
            listing += ++listed % 2 == 0 ? "\n" : "";
        }
    }
    const std::string rule = std::string(kRuleLength, '-') + "\n";
    os::print("\n" + rule + "                          Mixer Objects\n" + rule + listing);
    os::printf("\n%i objects count.\n%s", number, rule.c_str());
}

void ShO()
{
    ShowObjects("");
}

// The member pointer lets one function serve both kinds of show. A handler that returns false
// counts as not implemented. The result is 0 if the object was shown, otherwise what the print
// call returns.
int Show(CObject* object, bool (CObject::*show)(), const char* operation)
{
    if (object == nullptr) {
        return os::print("\nObject not known !\n");
    }
    return (object->*show)() ? 0 : os::printf("\n%s() not implemented for this object !\n", operation);
}

// The type of the key picks the GetObject overload, by name or by number.
template <typename Key>
int ShowMenu(Key key)
{
    return Show(GetObject(key), &CObject::OnShowMenu, "OnShowMenu");
}

template <typename Key>
int ShowState(Key key)
{
    return Show(GetObject(key), &CObject::OnShowState, "OnShowState");
}

template <typename Key>
int Debug(Key key, std::uint32_t level, std::uint32_t what)
{
    CObject* object = GetObject(key);
    if (object == nullptr) {
        return os::ERROR;
    }
    // Below 16, what is an index: 2 gives 0x20, while 9 and 11 to 15 give an empty mask. From 16
    // on it is the mask itself, so 0x30 selects TRC1 and TRC2 together.
    object->SetDebug(what < kDebugMasks.size() ? kDebugMasks[what] : what);
    object->SetDebugLevel(level);
    return os::OK;
}

int DebugOn(const char* name)
{
    return Debug(name, 1, CObject::kDefaultDebugMask);
}

int DebugOff(const char* name)
{
    CObject* object = GetObject(name);
    if (object == nullptr) {
        return os::ERROR;
    }
    // The mask stays as it was; only the level changes.
    object->SetDebugLevel(0);
    return os::OK;
}

}  // namespace

SHELL_COMMAND(ShowObjects, "[filter]  list the objects whose names contain the filter");
SHELL_COMMAND(ShO, "list all objects");
SHELL_COMMAND_AS("ShowMenu", &ShowMenu<const char*>, "name  show an object's menu");
SHELL_COMMAND_AS("ShM", &ShowMenu<int>, "number  show an object's menu");
SHELL_COMMAND_AS("ShowState", &ShowState<const char*>, "name  show an object's state");
SHELL_COMMAND_AS("ShS", &ShowState<int>, "number  show an object's state");
SHELL_COMMAND(DebugOn, "name  switch all debug output of an object on");
SHELL_COMMAND(DebugOff, "name  switch an object's debug output off");
SHELL_COMMAND_AS("Debug", &Debug<const char*>, "name, level, what  set an object's debug level and mask");
SHELL_COMMAND_AS("DebugNo", &Debug<int>, "number, level, what  set an object's debug level and mask");

}  // namespace mixer
