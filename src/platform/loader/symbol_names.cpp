// Names for addresses. The host's loader knows only exported symbols, and modules export next to none, so
// this reads the full symbol table from each object file.

#include "platform/kernel/handle_table.h"
#include "platform/loader/loader.h"

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <fstream>
#include <link.h>
#include <map>

namespace os {
namespace {

struct ObjectFile
{
    std::vector<ElfW(Sym)> symbols;
    std::vector<char> names;
};

// The tables already read, by path. Map entries keep their place when others are added, so
// ObjectFileOf can hand out references.
struct ObjectFiles : std::map<std::string, ObjectFile>
{
};

template <class T>
std::vector<T> ReadArray(std::ifstream& file, std::size_t offset, std::size_t bytes)
{
    std::vector<T> items(bytes / sizeof(T));
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(items.data()), static_cast<std::streamsize>(items.size() * sizeof(T)));
    // A read that comes up short gives an empty vector, never a partly filled one.
    return file ? items : std::vector<T>();
}

ObjectFile ReadObjectFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const auto header = ReadArray<ElfW(Ehdr)>(file, 0, sizeof(ElfW(Ehdr)));
    if (header.empty()) {
        return {};
    }
    const auto sections =
        ReadArray<ElfW(Shdr)>(file, header[0].e_shoff, header[0].e_shnum * sizeof(ElfW(Shdr)));
    for (const ElfW(Shdr) & section : sections) {
        // SHT_SYMTAB is the full table, which a stripped file lacks; sh_link is the index of the
        // section that holds its names.
        if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size()) {
            continue;
        }
        const ElfW(Shdr)& names = sections[section.sh_link];
        return {ReadArray<ElfW(Sym)>(file, section.sh_offset, section.sh_size),
                ReadArray<char>(file, names.sh_offset, names.sh_size)};
    }
    return {};
}

const ObjectFile& ObjectFileOf(const link_map& object)
{
    // The host's loader gives the program itself an empty name.
    const std::string path = object.l_name[0] ? object.l_name : "/proc/self/exe";
    // A file that could not be read keeps its empty entry, so it is not opened again for the next
    // address.
    const auto [entry, isNew] = Immortal<ObjectFiles>().try_emplace(path);
    if (isNew) {
        entry->second = ReadObjectFile(path);
    }
    return entry->second;
}

std::string Readable(const char* linkerName)
{
    if (!std::string_view(linkerName).starts_with("_Z")) {
        return linkerName;
    }
    // The result is null for a name that cannot be decoded, which is then used as it is; otherwise
    // it is memory that the caller must free.
    char* demangled = abi::__cxa_demangle(linkerName, nullptr, nullptr, nullptr);
    std::string name = demangled ? demangled : linkerName;
    std::free(demangled);
    return name;
}

}  // namespace

STATUS symFindByValue(SYMTAB_ID, const void* address, std::string* name, void** value)
{
    Dl_info exported{};
    link_map* object = nullptr;
    if (!dladdr1(address, &exported, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP)) {
        return failWith(S_symLib_SYMBOL_NOT_FOUND);
    }

    // The nearest exported name is the fallback when the full table has no match.
    const char* linkerName = exported.dli_sname;
    void* start = exported.dli_saddr;
    const ObjectFile& file = ObjectFileOf(*object);
    // Symbol values are relative to the load address: with a base of 0x7f0000000000, address
    // 0x7f0000001234 gives 0x1234.
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address) - object->l_addr;
    for (const ElfW(Sym) & symbol : file.symbols) {
        // The subtraction is unsigned, so one comparison checks both ends. Offset 0x1234 lies 0x34
        // into a symbol at 0x1200 of size 0x40 and matches; for a symbol that starts above the
        // offset the difference wraps to a huge number and fails. A symbol of size 0 never
        // matches.
        if (offset - symbol.st_value < symbol.st_size && symbol.st_name < file.names.size()) {
            linkerName = &file.names[symbol.st_name];
            start = reinterpret_cast<void*>(object->l_addr + symbol.st_value);
            break;
        }
    }
    if (!linkerName) {
        return failWith(S_symLib_SYMBOL_NOT_FOUND);
    }

    if (name) {
        *name = Readable(linkerName);
    }
    if (value) {
        *value = start;
    }
    return OK;
}

}  // namespace os
