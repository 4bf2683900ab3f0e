// The bounded reader and the byte views, under the application's own names.
#pragma once

#include "wire/byte_reader.h"

namespace mixer {

using wire::ByteReader;
using wire::BytesOf;
using wire::ByteSpan;
using wire::WritableBytesOf;

}  // namespace mixer
