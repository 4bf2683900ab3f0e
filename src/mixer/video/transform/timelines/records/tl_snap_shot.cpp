/*
 * Keeps one block of bytes for keyword 0 and hands it back to a caller that asks with exactly the
 * stored size, leaving the destination untouched when a request is refused.
 */
#include "mixer/video/transform/timelines/records/tl_snap_shot.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {

void CTLSnapShot::set(const CTLDataID& id, const std::uint8_t* data, std::int16_t size)
{
    if (id.getKW() != 0 || size < 1 || data == nullptr) {
        return;
    }
    mBuf.assign(data, data + size);
}

void CTLSnapShot::get(const CTLDataID& id, std::uint8_t* data, std::int16_t size)
{
    if (id.getKW() != 0) {
        return;
    }
    // The copy below writes the whole stored length, so a shorter destination would be overrun.
    // Before the first successful set the stored size is 0.
    if (!ASSERT_TEXT(getSnapSize() == size, "mBufSize == size")) {
        os::printf("ERROR: CTLSnapShot recall failed: size missmatch\n");
        return;
    }
    if (data != nullptr) {
        std::copy(mBuf.begin(), mBuf.end(), data);
    }
}

void CTLSnapShot::get(const CTLDataID& /*id*/, CTLSnapIF* /*snapshot*/)
{
    os::printf("CTLSnapShot::get(CTLDataID & id, CTLSnapIF* pSnap) not implemented\n");
}

void CTLSnapShot::dump() const
{
    os::printf("*****CTLSnapShot::dump()****\n size=%d\n", getSnapSize());
    // Bytes pair up low byte first: 0x34, 0x12 prints as 0x1234. An odd last byte is not printed.
    for (std::size_t i = 0; i + 1 < mBuf.size(); i += 2) {
        os::printf("0x%04x, ", mBuf[i] | (mBuf[i + 1] << 8));
        if ((i / 2) % 8 == 7) {
            os::printf("\n");
        }
    }
    os::printf("\n");
}

}  // namespace mixer
