// Builds one keyword message in wire form, in a buffer of its own and without allocating. The header is
// written last, when the length is known. A value goes in as its type says:
//
//     numbers, enumerations, Le<T>          little-endian, in their own width (a bare 5 is four bytes)
//     bool                                  one byte
//     TBinaryTime, TBinaryTimeSpeed         four BCD bytes
//     records and byte spans                as they are
//     const char*, std::string(_view)       a length byte and the characters; empty if longer than 255
//
// A composer has no lock and serves one task at a time.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"
#include "mixer/core/messaging/keyword.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace mixer {

class CCommandComposer : public CObject
{
public:
    static constexpr std::size_t kInternalBufferSize = 1376;

    // Only a size above kInternalBufferSize has an effect.
    explicit CCommandComposer(std::size_t size = kInternalBufferSize);
    CCommandComposer(const CCommandComposer&) = delete;
    CCommandComposer& operator=(const CCommandComposer&) = delete;

    const char* GetName() const override { return "CMDCOMP"; }

    // Starts a message, whatever was there before. False when a value did not fit.
    template <typename... Values>
    bool New(EArgClass argClass, _TCmdDestObj dest, Keyword keyword, const Values&... values)
    {
        Start(argClass, dest, keyword);
        return Append(values...);
    }

    // A value that does not fit is reported and left out, with those after it.
    template <typename... Values>
    bool Append(const Values&... values)
    {
        return (true && ... && (AppendR(values) != nullptr));
    }

    // Gives the value's place, for one that is known only later (a count); null when it did not fit.
    template <typename T>
    std::uint8_t* AppendR(const T& value)
    {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return AppendCString(value);
        } else if constexpr (std::is_convertible_v<const T&, ByteSpan>) {
            return AppendBytes(value);
        } else if constexpr (requires { value.ToBcd(); }) {
            return AppendBytes(value.ToBcd());
        } else {
            static_assert(Record<T> || (std::is_scalar_v<T> && sizeof(T) <= sizeof(std::uint32_t)),
                          "this type has no wire form");
            return AppendBytes(BytesOf(value));
        }
    }

    std::uint8_t* AppendCString(std::string_view text);

    // For a text that already has its length byte in front.
    std::uint8_t* AppendPString(const char* counted);

    // These give the finished message, or an empty span when a value did not fit.
    template <typename... Values>
    ByteSpan NewComplete(EArgClass argClass, _TCmdDestObj dest, Keyword keyword, const Values&... values)
    {
        return New(argClass, dest, keyword, values...) ? Finish(ValueName<Values...>()) : ByteSpan{};
    }

    template <typename... Values>
    ByteSpan AppendComplete(const Values&... values)
    {
        return Append(values...) ? Finish(nullptr) : ByteSpan{};
    }

    // The message so far. It stays open, and is valid until the next call that changes it.
    ByteSpan Complete();

    std::uint16_t GetCmdLength() const;
    // The bytes that can still be appended to the open message.
    std::size_t Room() const { return m_eState == ST_APPEND ? m_buffer.size() - m_pos : 0; }
    void Clear();
    void Print();

protected:
    static constexpr std::uint32_t kDebugCompose = 0x8;

    enum EState
    {
        ST_NONE,
        ST_APPEND,
        ST_COMPLETE
    };

    EState m_eState = ST_NONE;

    // What the debug lines call a message's value.
    template <typename... Values>
    static constexpr const char* ValueName()
    {
        if constexpr (sizeof...(Values) == 0) {
            return "none";
        } else if constexpr (sizeof...(Values) > 1 || !(std::is_scalar_v<Plain<Values>> && ...)) {
            return kRawValueName;
        } else {
            return NumberName((sizeof(Values) + ...), (std::is_signed_v<Plain<Values>> && ...),
                              (std::is_floating_point_v<Plain<Values>> && ...));
        }
    }

    // " name=value" for a value of one or two bytes, else empty.
    std::string SmallValueText(std::string_view valueName) const;

private:
    static constexpr const char* kRawValueName = "pData,Size";

    static constexpr const char* NumberName(std::size_t size, bool isSigned, bool isFloat)
    {
        switch (size) {
        case sizeof(std::uint8_t):
            return "byte";
        case sizeof(std::uint16_t):
            return isSigned ? "int16" : "uint16";
        case sizeof(std::uint32_t):
            return isFloat ? "float" : (isSigned ? "int32" : "uint32");
        default:
            return kRawValueName;
        }
    }

    void Start(EArgClass argClass, _TCmdDestObj dest, Keyword keyword);
    std::uint8_t* Reserve(std::size_t size);
    std::uint8_t* AppendBytes(ByteSpan bytes);
    ByteSpan WriteHeader();
    ByteSpan Finish(const char* valueName);
    void TraceValue(std::string_view valueName) const;

    std::array<std::uint8_t, kInternalBufferSize> m_internalBuffer{};
    std::vector<std::uint8_t> m_largeBuffer;
    std::span<std::uint8_t> m_buffer{m_internalBuffer};
    std::size_t m_pos = 0;  // counts the three bytes that are kept free for the header
    EArgClass m_argClass = AC_RESERVED;
};

}  // namespace mixer
