/*
 * Manages the byte buffer of a keyframe together with its size, which must change as a pair.
 */
#include "mixer/video/transform/timelines/records/kf_data.h"

#include "platform/io/console.h"

#include <new>

namespace mixer {

void CKFData::setBuffer(std::unique_ptr<std::uint8_t[]> buffer, std::int16_t size)
{
    if ((buffer == nullptr) != (size == 0)) {
        os::printf("\nERROR: CKFData::setBuffer with illegal vals pBuf=%p, size=%d\n",
                   static_cast<void*>(buffer.get()), size);
    }
    mBuf = std::move(buffer);
    mSize = size;
}

bool CKFData::allocate(std::int16_t size)
{
    if (size <= 0) {
        release();
        return size == 0;
    }
    // The nothrow form yields null on failure, so the old buffer and size survive.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
    if (buffer == nullptr) {
        return false;
    }
    setBuffer(std::move(buffer), size);
    return true;
}

void CKFData::takeFrom(CKFData& other)
{
    mBuf = std::move(other.mBuf);
    mSize = other.mSize;
    // Moving the pointer empties the other's buffer but not its plain integer size.
    other.mSize = 0;
}

}  // namespace mixer
