/*
 * Pairs sixteen calculators with the records of their channel and global objects, then runs one
 * calculator per call and passes its result to the hardware layer. The constructor does the
 * pairing and publishes the manager last, through the static interface pointer. After that halCalc
 * turns bank and channel into one index, which selects the calculator, its map entry and its
 * hardware channel alike. The objects must exist before construction, because a missing one is not
 * looked up again.
 */
#include "mixer/video/transform/calc/te_manager.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/video/transform/hardware/te_ll_hal.h"
#include "platform/io/console.h"

namespace mixer {

// Null until a manager has finished its constructor, and null again after that manager's
// destructor, so a caller has to test it.
CTEManageIF* CTEManageIF::mpManager = nullptr;
CTEManager* CTEManager::mpThis = nullptr;

void CTEManageIF::halCalc(unsigned char /*bank*/, unsigned char /*channel*/) {}

namespace {

// Shared by both reports of halCalc, never reset: at most three appear in a run.
int s_halErrorCount = 0;

// The constructor takes a null result to mean that no usable source exists at this address.
CTEPayloadSource* PayloadSourceAt(std::uint8_t cd, std::uint8_t co)
{
    return CDataBase::GetInstance()->GetVideoObject({cd, co}).TryAs<CTEPayloadSource>();
}

}  // namespace

CTEManager::CTEManager()
{
    for (int i = 0; i < kTEChannels; ++i) {
        mHalMap[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
    }
    if (mpThis != nullptr) {
        SYSTEM_ERROR("ERROR CTEManager instance already exists!");
    } else {
        mpThis = this;
    }
    mpHal = CTELLHal::Instance();
    for (int i = 0; i < kTEChannels; ++i) {
        const auto bank = static_cast<std::uint8_t>(i / kTEChannelsPerBank);
        const auto channel = static_cast<std::uint8_t>(i % kTEChannelsPerBank);
        CTEPayload& payload = mPayload[static_cast<std::size_t>(i)];
        if (CTEPayloadSource* source = PayloadSourceAt(bank, kTEChannelCo + channel)) {
            source->getPayload(payload);
        } else {
            os::printf("TEManager getVideoObject returned null for channel %d\n", i);
        }
        // The global object adds to the same payload that the channel object has just filled.
        // Without a global object the calculator is never given its payload, whereas a missing
        // channel object is only reported.
        CTEPayloadSource* global = PayloadSourceAt(bank, kTEGlobalCo + channel);
        if (global == nullptr) {
            os::printf("TEManager getVideoObject returned null for global %d\n", i);
            continue;
        }
        global->getPayload(payload);
        // The calculator is handed the address of a member of this manager, so the manager must
        // stay where it was built.
        mCalc[static_cast<std::size_t>(i)].AssignTEtoController(&payload);
        mCalc[static_cast<std::size_t>(i)].setChannelId(static_cast<std::int16_t>(i));
    }
    // Done last, so that no field call arrives while calculators are still unpaired; a second
    // instance never takes the first one's place.
    if (mpThis == this) {
        CTEManageIF::mpManager = this;
    }
}

CTEManager::~CTEManager()
{
    if (CTEManageIF::mpManager == this) {
        CTEManageIF::mpManager = nullptr;
    }
    if (mpThis == this) {
        mpThis = nullptr;
    }
}

void CTEManager::halCalc(unsigned char bank, unsigned char channel)
{
    // Only the combined index is checked, so the channel must itself be 0 to 3: bank 1 with
    // channel 5 gives 9, the same as bank 2 with channel 1.
    const auto index = static_cast<std::uint16_t>(channel + bank * kTEChannelsPerBank);
    if (index >= kTEChannels) {
        if (s_halErrorCount <= 1) {
            os::printf("TE HAL calc error, invalid TECalc chan %d\n", index);
            SYSTEM_ERROR("TE HAL calc error, invalid chan");
        }
        ++s_halErrorCount;
        return;
    }
    CTECalc& calc = mCalc[index];
    if (calc.hasChannelRecord()) {
        calc.CalcTEResults();
    }
    // Repeated on every valid call, so that a change of video standard reaches the hardware layer
    // before the next values are loaded.
    setVideoStandard();
    if (mHalMap[index] != static_cast<std::int16_t>(index)) {
        if (s_halErrorCount <= 2) {
            os::printf("TE HAL MAP ERROR\n");
            SYSTEM_ERROR("TE HAL MAP ERROR");
        }
        ++s_halErrorCount;
        return;
    }
    if (calc.hasChannelRecord()) {
        mpHal->loadTEValues(calc.getTELLref(), static_cast<eTEHalChanID>(index));
    }
}

void CTEManager::setVideoStandard()
{
    const EVideoStandard standard = GetCurrentStandard();
    mpHal->setTEVideoRef(!IsTE525(standard));
}

// Reads the global test records directly and so needs no manager.
void showEC()
{
    for (const CTestInfo& info : gTestInfo) {
        os::printf("Result Matrix\n");
        for (int row = 0; row < 4; ++row) {
            os::printf("%f, %f, %f, %f\n", info.mResult(row, 0), info.mResult(row, 1), info.mResult(row, 2),
                       info.mResult(row, 3));
        }
        os::printf("PictCenter\n%f, %f, %f, %f\n", info.mPictCenter[0], info.mPictCenter[1],
                   info.mPictCenter[2], info.mPictCenter[3]);
        os::printf("Normal\n%f, %f, %f, %f\n", info.mNormal[0], info.mNormal[1], info.mNormal[2],
                   info.mNormal[3]);
        os::printf("FrontOfCubeNearSide = %d\n", info.FrontOfCubeNearSide);
        os::printf("BackOfCubeNearerSide = %d\n", info.BackOfCubeNearerSide);
    }
}

}  // namespace mixer
