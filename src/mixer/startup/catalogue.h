// Every addressable object of the frame. The addresses are part of the panel protocol, and the order is that
// of the database, of the records in the state areas and of the sections in the settings files. Nothing here
// depends on options or boards: an object exists whether or not its hardware does.
#pragma once

#include "mixer/core/objects/data_base.h"

#include <string>
#include <vector>

namespace mixer {

// The database takes over what a factory gives, singletons included.
using ObjectFactory = CDataBaseEntry* (*)(_TCmdDestObj address);

struct CatalogueEntry
{
    _TCmdDestObj address;
    std::string name;
    ObjectFactory create = nullptr;  // null: the address is reserved for a class that this software lacks
    std::uint16_t application = kDefaultApplication;
    CDataBase::Attributes attributes{};
};

std::vector<CatalogueEntry> Catalogue();

}  // namespace mixer
