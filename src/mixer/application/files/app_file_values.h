// The forms in which a field of the settings record stands in "appli.ini".
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/parsing/parser.h"

#include <span>
#include <string>

namespace mixer {

struct AppFileValue
{
    using Field = std::span<std::uint8_t>;

    EParameterType type = EParameterType::Any;  // what the parser lets through
    std::string (*write)(ByteSpan field) = nullptr;
    // One of these two, by the type. `index` counts the values of a list.
    void (*readNumber)(Field field, int index, int value) = nullptr;
    void (*readText)(Field field, const char* text) = nullptr;
};

namespace app_value {

extern const AppFileValue kBool;
extern const AppFileValue kByte;       // or a list of them
extern const AppFileValue kAlwaysOff;  // written as it is, read as 0
extern const AppFileValue kSigned12Bit;
extern const AppFileValue kUnsigned12Bit;
extern const AppFileValue kSigned16Bit;
extern const AppFileValue kUnsigned16Bit;
extern const AppFileValue kEffectNumber;
extern const AppFileValue kLongList;
extern const AppFileValue kName;
extern const AppFileValue kServerAddress;
extern const AppFileValue kReportAddress;
extern const AppFileValue kAkaColor;
extern const AppFileValue kAkaMode;
extern const AppFileValue kOutputMask;
extern const AppFileValue kTime;
extern const AppFileValue kCommand;
extern const AppFileValue kAuxCoupling;
extern const AppFileValue kGpoAddress;
extern const AppFileValue kFloat;

}  // namespace app_value
}  // namespace mixer
