// A stream that writes nothing and counts what a memory file would take: how an element measures its body
// before it writes the size in front of it.
#pragma once

#include "mixer/recall/memories/files/output_stream.h"

namespace mixer {

class COutputStreamNull : public COutputStream
{
public:
    int Write(const std::uint8_t* /*bytes*/, int count) override { return count < 0 ? 0 : count; }
    using COutputStream::Write;
    bool Good() const override { return true; }
    bool Fail() const override { return false; }
    bool Bad() const override { return false; }
};

}  // namespace mixer
