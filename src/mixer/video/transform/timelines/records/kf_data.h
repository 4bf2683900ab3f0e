// The bytes of one keyframe: the values of every parameter that its line binds, back to back. The line
// allocates, hands over and releases the buffer; the size is signed 16-bit, so a keyframe holds at most
// 32,767 bytes. Also the byte buffer into which the timelines view builds its messages.
#pragma once

#include <cstdint>
#include <memory>

namespace mixer {

class CKFData
{
public:
    CKFData() = default;
    CKFData(CKFData&&) = default;
    CKFData& operator=(CKFData&&) = default;
    virtual ~CKFData() = default;

    std::uint8_t* getBuf(std::int16_t& size) const
    {
        size = mSize;
        return mBuf.get();
    }
    std::uint8_t* getBuf() const { return mBuf.get(); }
    std::int16_t getSize() const { return mSize; }

    // Takes the buffer over. A buffer without a size, or a size without a buffer, is reported and stored.
    void setBuffer(std::unique_ptr<std::uint8_t[]> buffer, std::int16_t size);
    // A zeroed buffer of `size` bytes, the old one released; false when it cannot be had.
    bool allocate(std::int16_t size);
    void release() { setBuffer(nullptr, 0); }
    // Moves the other's buffer here; the other is left empty.
    void takeFrom(CKFData& other);

private:
    std::unique_ptr<std::uint8_t[]> mBuf;
    std::int16_t mSize = 0;
};

}  // namespace mixer
