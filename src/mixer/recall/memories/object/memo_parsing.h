// The register keywords read their fixed bytes through this. The first byte that a message lacks is
// reported under the parser's name, with the field's, so that the error log says which message was short.
// Called from the keyword handlers, under the video lock.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/logging/error_box.h"

#include <cstdint>
#include <initializer_list>

namespace mixer {

struct MemoByteField
{
    const char* name = nullptr;
    std::uint8_t* value = nullptr;
};

inline bool ParseMemoBytes(ByteReader& reader, const char* parser,
                           std::initializer_list<MemoByteField> fields)
{
    for (const MemoByteField& field : fields) {
        *field.value = reader.U8();
        if (!reader.Ok()) {
            CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, parser, "can't parse TByte %s in %s.",
                                                  field.name, parser);
            return false;
        }
    }
    return true;
}

}  // namespace mixer
