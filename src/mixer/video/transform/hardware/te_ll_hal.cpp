/*
 * Keeps a table from channel id to keyer and passes each result record, with the current 625-line
 * flag, to the keyer registered for its channel.
 */
#include "mixer/video/transform/hardware/te_ll_hal.h"

#include "mixer/video/transform/hardware/keyer_te.h"
#include "platform/io/console.h"

#include <memory>

namespace mixer {

namespace {

// The unsigned cast turns -1 into 65535, so negative ids fail too.
bool IsChannel(eTEHalChanID id)
{
    return static_cast<std::uint16_t>(id) < kTEHalChannels;
}

}  // namespace

// The constructor is private, which rules out std::make_unique. Callers must not delete the
// result.
CTELLHal* CTELLHal::Instance()
{
    // Lives for the whole run, as the keyers that it lists do.
    static std::unique_ptr<CTELLHal> s_instance{new CTELLHal()};
    return s_instance.get();
}

void CTELLHal::loadTEValues(const CTELL& values, eTEHalChanID id)
{
    if (!IsChannel(id)) {
        return;
    }
    cKeyerTE* keyer = m_keyers[static_cast<std::size_t>(id)];
    if (keyer == nullptr) {
        os::printf("\nNULL pointer for chanId = %d!!!! CTELLHal::loadTEValues", id);
        return;
    }
    keyer->TransformCalcs(m_is625, values);
}

void CTELLHal::printRevXformMatrix(eTEHalChanID id)
{
    if (cKeyerTE* keyer = TEQuery(id)) {
        keyer->revMatrixPrint();
    }
}

// Null unregisters a channel; a replaced keyer is not deleted.
void CTELLHal::setKeyerTEptr(eTEHalChanID id, cKeyerTE* keyer)
{
    if (IsChannel(id)) {
        m_keyers[static_cast<std::size_t>(id)] = keyer;
    }
}

cKeyerTE* CTELLHal::keyerAt(eTEHalChanID id) const
{
    return IsChannel(id) ? m_keyers[static_cast<std::size_t>(id)] : nullptr;
}

}  // namespace mixer
