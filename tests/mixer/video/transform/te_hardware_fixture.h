// The transform keyers of the equipped banks, fed records directly as a field of the manager would. The bank
// masters' own field calculation is stood aside, so that it does not overwrite the records with the channels'
// values; every keyer starts with an empty delay line.
#pragma once

#include "mixer/hardware/registers/board_addresses.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/transform/calc/te_manager.h"
#include "mixer/video/transform/hardware/keyer_te.h"
#include "mixer/video/transform/hardware/te_ll_hal.h"
#include "platform/sim/video_frame.h"
#include "support/mixer/frame_test.h"

#include <utility>

namespace mixer::test_te {

class TEHardwareTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        test::FrameTest::SetUp();
        Locked([&] {
            m_manager = std::exchange(CTEManageIF::mpManager, &m_bare);
            for (int id = 0; id < kEquippedBanks * 4; ++id) {
                CTELLHal::Instance()->keyerAt(static_cast<eTEHalChanID>(id))->restartDelayLine();
            }
        });
    }

    void TearDown() override
    {
        Locked([&] { CTEManageIF::mpManager = m_manager; });
        gTransformDelay = 3;
        test::FrameTest::TearDown();
    }

private:
    CTEManageIF m_bare;
    CTEManageIF* m_manager = nullptr;
};

inline constexpr std::uint32_t kFilterWindow = 0xB000;
inline constexpr std::uint32_t kEngineWindow = 0xC000;

// A word of a bank's board, as the refresh task last copied it.
inline std::uint16_t Word(int bank, std::uint32_t window, int word)
{
    return os::sim::Bank(bank).Read16(window + 2 * static_cast<std::uint32_t>(word));
}

inline cKeyerTE& Keyer(int bank, int keyer)
{
    return *CTELLHal::Instance()->keyerAt(static_cast<eTEHalChanID>(bank * 4 + keyer));
}

// The register image of a bank's transform-engine window, as the keyers write it.
inline std::int16_t* EngineImage(std::uint8_t bank)
{
    return CLogInOutMap::GetInstance()->GetLogTETransformEngine(bank);
}

// Hands every keyer of the equipped banks one record, as a field of the manager would.
inline void LoadAll(const CTELL& record = CTELL{})
{
    test::FrameTest::Locked([&] {
        CTEManager::mpThis->setVideoStandard();
        for (int id = 0; id < kEquippedBanks * 4; ++id) {
            CTELLHal::Instance()->loadTEValues(record, static_cast<eTEHalChanID>(id));
        }
    });
}

// One field of one keyer, without delay.
inline void LoadNow(cKeyerTE& keyer, const CTELL& record, bool is625 = true)
{
    gTransformDelay = 0;
    test::FrameTest::Locked([&] { keyer.TransformCalcs(is625, record); });
}

}  // namespace mixer::test_te
