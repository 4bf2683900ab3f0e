/*
 * Keeps the registry behind the shell's names: symbols enter it with the module name current at
 * that moment, leave it in their destructor, and are found by plain or qualified name.
 */
#include "platform/shell/symbol_table.h"

#include "platform/kernel/handle_table.h"

#include <utility>

namespace os::shell {
namespace {

struct Table
{
    std::vector<Registration> registrations;
    std::string registeringModule = "platform";
};

}  // namespace

void Symbol::Register()
{
    Table& table = Immortal<Table>();
    table.registrations.push_back({this, table.registeringModule});
}

Symbol::~Symbol()
{
    // Static objects go in reverse order, so the entry is at or near the end.
    auto& registrations = Immortal<Table>().registrations;
    const auto entry =
        std::ranges::find(registrations.rbegin(), registrations.rend(), this, &Registration::symbol);
    // A reverse iterator's base() lies one past its element, so stepping on once first yields the
    // element itself. The symbol must be registered.
    registrations.erase(std::next(entry).base());
}

const std::vector<Registration>& Registrations()
{
    return Immortal<Table>().registrations;
}

const Symbol* FindSymbol(std::string_view name)
{
    const auto& registrations = Registrations();
    // Newest first, so a later registration hides an older one of the same name until it is
    // destroyed.
    for (auto entry = registrations.rbegin(); entry != registrations.rend(); ++entry) {
        if (name == entry->symbol->name) {
            return entry->symbol;
        }
        // The prefix test avoids building the joined string for modules that cannot match.
        if (name.starts_with(entry->module) && name == entry->module + ':' + entry->symbol->name) {
            return entry->symbol;
        }
    }
    return nullptr;
}

std::string SetRegisteringModule(std::string module)
{
    // The caller can hand the returned name back to restore it.
    return std::exchange(Immortal<Table>().registeringModule, std::move(module));
}

}  // namespace os::shell
