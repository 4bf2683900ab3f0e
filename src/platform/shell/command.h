// Makes functions and variables known to the target shell. One line beside the definition, at namespace
// scope:
//
//     SHELL_COMMAND(ShowTally, "[bank]  print the tally of a bank");
//     SHELL_COMMAND_AS("Reset", &CMixer::ShellReset, "restart the frame");
//     SHELL_VARIABLE(traceLevel, "0 silent, 3 everything");
//
// Parameters may be integers, enumerations, bool, float, double, const char*, char* or other pointers. An
// argument that is left out is 0 or null. The result may be any of these, or void. Where two modules use one
// name, the module that was loaded last has it, and "module:name" reaches the other.
#pragma once

#include "platform/kernel/status.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace os::shell {

enum class Kind : std::uint8_t
{
    Void,
    Integer,
    Real,
    Text,
    Pointer
};

// An argument or a result. A number fills both `integer` and `real`; text and pointers are in `integer`.
struct Value
{
    Kind kind = Kind::Void;
    std::int64_t integer = 0;
    double real = 0.0;
};

template <class T>
constexpr Kind KindOf()
{
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        return Kind::Text;
    } else if constexpr (std::is_pointer_v<T>) {
        return Kind::Pointer;
    } else if constexpr (std::is_floating_point_v<T>) {
        return Kind::Real;
    } else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "the shell cannot pass this type");
        return Kind::Integer;
    }
}

template <class T>
T FromValue(const Value& value)
{
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(value.integer);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(value.real);
    } else {
        return static_cast<T>(value.integer);
    }
}

template <class T>
Value ToValue(T value)
{
    if constexpr (std::is_pointer_v<T>) {
        return {KindOf<T>(), reinterpret_cast<Arg>(value)};
    } else if constexpr (std::is_floating_point_v<T>) {
        return {Kind::Real, 0, static_cast<double>(value)};
    } else {
        return {KindOf<T>(), static_cast<std::int64_t>(value)};
    }
}

// An entry of the shell's table, for as long as the object lives.
class Symbol
{
public:
    using Call = Value (*)(void* target, const Value* arguments);
    using Store = void (*)(void* target, const Value& value);

    template <class Result, class... Parameters>
    Symbol(const char* symbolName, Result (*function)(Parameters...), const char* helpText)
        : name(symbolName), help(helpText), target(reinterpret_cast<void*>(function)),
          kinds(kKinds<Parameters...>), parameterCount(sizeof...(Parameters)),
          call(&CallFunction<Result, Parameters...>)
    {
        Register();
    }

    template <class T>
    requires(!std::is_function_v<T>) Symbol(const char* symbolName, T* variable, const char* helpText)
        : name(symbolName), help(helpText), target(variable), kinds(kKinds<T>), call(&LoadVariable<T>),
          store(&StoreVariable<T>)
    {
        Register();
    }

    ~Symbol();
    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    bool IsVariable() const { return store != nullptr; }

    const char* const name;
    const char* const help;
    void* const target;
    const Kind* const kinds;  // of the parameters, or of the variable
    const std::size_t parameterCount = 0;
    const Call call;  // calls the function, or reads the variable
    const Store store = nullptr;

private:
    template <class... Types>
    static constexpr Kind kKinds[] = {KindOf<Types>()..., Kind::Void};

    template <class Result, class... Parameters>
    static Value CallFunction(void* target, [[maybe_unused]] const Value* arguments)
    {
        const auto function = reinterpret_cast<Result (*)(Parameters...)>(target);
        return [&]<std::size_t... Index>(std::index_sequence<Index...>)
        {
            if constexpr (std::is_void_v<Result>) {
                function(FromValue<Parameters>(arguments[Index])...);
                return Value{};
            } else {
                return ToValue(function(FromValue<Parameters>(arguments[Index])...));
            }
        }
        (std::index_sequence_for<Parameters...>{});
    }

    template <class T>
    static Value LoadVariable(void* target, const Value*)
    {
        return ToValue(*static_cast<T*>(target));
    }

    template <class T>
    static void StoreVariable(void* target, const Value& value)
    {
        *static_cast<T*>(target) = FromValue<T>(value);
    }

    void Register();
};

}  // namespace os::shell

#define SHELL_JOIN_EXPANDED(a, b) a##b
#define SHELL_JOIN(a, b) SHELL_JOIN_EXPANDED(a, b)

// `function` may be a lambda without captures if it has a `+` in front.
#define SHELL_COMMAND_AS(name, ...)                                                                          \
    static const ::os::shell::Symbol SHELL_JOIN(shellSymbol, __COUNTER__)(name, __VA_ARGS__)
#define SHELL_COMMAND(function, help) SHELL_COMMAND_AS(#function, &function, help)
#define SHELL_VARIABLE_AS(name, variable, help) SHELL_COMMAND_AS(name, &(variable), help)
#define SHELL_VARIABLE(variable, help) SHELL_VARIABLE_AS(#variable, variable, help)
