// Turns a symbol of the form _Function__[C]<length>Class<parameter codes> into a readable
// Class::Function(parameters).
#pragma once

#include <string>
#include <string_view>

namespace mixer {

std::string Demangle(std::string_view symbol);

}  // namespace mixer
