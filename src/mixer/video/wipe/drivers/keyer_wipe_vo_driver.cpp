/*
 * Builds the register image for one keyer's wipe address and lends it to the matching
 * CKeyWipeDriver while this object lives. The offset from KeyWipe1 selects the keyer on both
 * sides: offset 2 leads to the driver at Key1 + 2.
 */
#include "mixer/video/wipe/drivers/keyer_wipe_vo_driver.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/wipe/drivers/key_wipe_driver.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

int KeyerOf(_TCmdDestObj cdco)
{
    return cdco.co - BankCo::KeyWipe1;
}

bool IsKeyerWipe(_TCmdDestObj cdco)
{
    return KeyerOf(cdco) >= 0 && KeyerOf(cdco) < kKeyersPerBank;
}

}  // namespace

CKeyerWipeVoDriver::CKeyerWipeVoDriver(_TCmdDestObj cdco, const _TWipe* state, const EVideoStandard* standard)
    : CPatternWipeDriver(cdco, state, standard),
      m_keyerWipe(IsKeyerWipe(cdco) ? CKeyerWipe(KeyerOf(cdco), m_pLogWipe) : CKeyerWipe(0, nullptr))
{
    // The image is already built by now, without a log wipe if the address is wrong. Returning
    // here leaves m_pKeyWipeDrv null, so the destructor has nothing to undo.
    if (!ASSERT_TEXT(IsKeyerWipe(cdco), "false")) {
        os::printf("ERROR in CKeyerWipeVoDriver\n");
        return;
    }
    m_pKeyWipeDrv =
        CKeyWipeDriver::GetInstance({cdco.cd, static_cast<std::uint8_t>(BankCo::Key1 + KeyerOf(cdco))});
    if (m_pKeyWipeDrv != nullptr) {
        m_pKeyWipeDrv->SetDriver(&m_keyerWipe);
    }
}

CKeyerWipeVoDriver::~CKeyerWipeVoDriver()
{
    // The keyer's driver sits in a static array and can outlive this object. With its image
    // pointer cleared, its drives do nothing.
    if (m_pKeyWipeDrv != nullptr) {
        m_pKeyWipeDrv->SetDriver(nullptr);
    }
}

// No transition moves a keyer's pattern; its own size stands for the amount.
void CKeyerWipeVoDriver::CompleteShapeParams(TWipeShapeParams& params) const
{
    params.amount = ConvertTInt16ToFloat(m_pWipeState->size);
}

}  // namespace mixer
