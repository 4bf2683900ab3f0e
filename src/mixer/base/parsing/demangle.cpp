#include "mixer/base/parsing/demangle.h"

#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <charconv>

namespace mixer {
namespace {

std::string DemangleParam(std::string_view& rest);

bool Take(std::string_view& rest, char code)
{
    const bool found = rest.starts_with(code);
    rest.remove_prefix(found ? 1 : 0);
    return found;
}

// A length in digits and that many characters; empty when no digit comes next.
std::string TakeClassName(std::string_view& rest)
{
    std::size_t length = 0;
    rest.remove_prefix(std::from_chars(rest.data(), rest.data() + rest.size(), length).ptr - rest.data());
    const std::string name(rest.substr(0, length));
    rest.remove_prefix(name.size());
    return name;
}

const char* BasicType(char code)
{
    switch (code) {
    case 'c':
        return "char";
    case 'i':
        return "int";
    case 'l':
        return "long";
    case 's':
        return "short";
    case 'v':
        return "void";
    default:
        return nullptr;
    }
}

// Up to the end, or to the '_' before a function type's result.
std::string DemangleParams(std::string_view& rest)
{
    std::string list;
    while (!rest.empty() && !Take(rest, '_')) {
        const std::string parameter = DemangleParam(rest);
        list += (list.empty() || parameter.empty() ? "" : ",") + parameter;
    }
    return "(" + (list.empty() ? "void" : list) + ")";
}

std::string DemangleFunction(std::string_view& rest, const std::string& declarator)
{
    const std::string parameters = DemangleParams(rest);
    return DemangleParam(rest) + "(" + declarator + ")" + parameters;
}

std::string DemangleParam(std::string_view& rest)
{
    std::string qualifiers;
    std::string declarator;
    while (!rest.empty()) {
        if (const std::string name = TakeClassName(rest); !name.empty() || rest.empty()) {
            return qualifiers + name + declarator;
        }
        const char code = rest.front();
        rest.remove_prefix(1);
        if (const char* type = BasicType(code)) {
            return qualifiers + type + declarator;
        }
        if (code == 'F') {
            return DemangleFunction(rest, declarator);
        }
        if (code == 'C' || code == 'U') {
            qualifiers += code == 'C' ? "const " : "unsigned ";
        } else if (code == 'P' || code == 'R') {
            declarator = (code == 'P' ? "*" : "&") + declarator;
        } else if (code == 'M') {
            declarator = TakeClassName(rest) + "::" + declarator;
        }
    }
    return {};
}

void DemangleTest(const char* symbol)
{
    os::printf("demangled : \"%s\"\n", Demangle(symbol != nullptr ? symbol : "").c_str());
}
SHELL_COMMAND(DemangleTest, "\"symbol\"  print a mangled name in readable form");

}  // namespace

std::string Demangle(std::string_view symbol)
{
    // The first character is the symbol table's prefix.
    symbol.remove_prefix(std::min<std::size_t>(symbol.size(), 1));
    const std::size_t separator = symbol.find("__");
    const std::string function(symbol.substr(0, separator));
    if (separator == symbol.npos) {
        return function.find('(') == function.npos ? function + "()" : function;
    }

    std::string_view rest = symbol.substr(separator + 2);
    const bool isConst = Take(rest, 'C');
    const std::string className = TakeClassName(rest);
    if (className.empty()) {
        Take(rest, 'F');
    }
    return className + (className.empty() ? "" : "::") + function + DemangleParams(rest) +
           (isConst ? " const" : "");
}

}  // namespace mixer
