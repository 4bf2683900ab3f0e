// The small types that every keyword message is made of.
#pragma once

#include <cstdint>
#include <type_traits>

namespace mixer {

// How a message's value is to be applied: the top three bits of its header byte.
enum EArgClass : std::uint8_t
{
    AC_RESERVED = 0,
    AC_ABSOLUTE = 1,
    AC_INCREMENT = 2,
    AC_READ = 3,
    AC_ANSWER = 4,
    AC_ABSOLUTE_INTP = 5,
    AC_INCREMENT_INTP = 6,
    AC_EVENT = 7,
};

// An answer carries a value too, but the frame never takes one over.
constexpr bool IsSetClass(EArgClass argClass)
{
    return argClass == AC_ABSOLUTE || argClass == AC_ABSOLUTE_INTP;
}

constexpr bool IsStepClass(EArgClass argClass)
{
    return argClass == AC_INCREMENT || argClass == AC_INCREMENT_INTP;
}

// A keyword number as a parameter: takes the enumerator of any class's keyword list, or a plain number.
struct Keyword
{
    template <typename T>
    requires std::is_enum_v<T> || std::is_integral_v<T>
    constexpr Keyword(T keyword) : number(static_cast<std::uint8_t>(keyword)) {}

    constexpr operator std::uint8_t() const { return number; }

    std::uint8_t number = 0;
};

enum EVideoObjectMsgFeedback : std::uint8_t
{
    FB_NONE = 0,
    FB_UNICAST = 1,
    FB_MULTICAST = 2,
};

// What a handler leaves in the message's result.
enum EMsgResult : int
{
    MSG_DONE = 0,
    CHK_OK = 1,           // the stored value is valid
    CHK_INIT_OK = 2,      // set to its default
    CHK_NOK = 3,          // was invalid, and has been corrected
    CHK_INIT_NOK = 4,     // the default itself is invalid; a fallback was used
    MSG_NOT_DONE = 0xF0,  // a feedback or drive scan tries the keyword again later
    CHK_NONE = 0xFF,      // the keyword has no check
};

}  // namespace mixer
