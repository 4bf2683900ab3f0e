/*
 * Brings up the transform hardware of one bank and keeps memory images of its filter control
 * words. The constructor registers the keyers with the hardware layer and builds the three
 * register wrappers, and only then runs initBoard, which downloads the filters and clears the
 * output block. Control words are changed in the images first; xferTEFilterSideAImage2HW is the
 * step that copies side A to the register window.
 */
#include "mixer/video/transform/hardware/te_adapted2_me_board.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/transform/hardware/te_ll_hal.h"
#include "platform/io/console.h"

namespace mixer {

namespace {

// The filter devices of bank 0 sit behind its own board; all other banks reach those of bank 1's board.
constexpr os::BusAddress kFilterPortBank0 = 0xa081b000;
constexpr os::BusAddress kFilterPortOtherBanks = 0xa082b000;

// Loaded from word 2 on, so the six values fill words 2 to 7 and leave the full-raster word 8 at
// zero.
constexpr std::array<std::int16_t, 6> kFilterControlInit{0x03B0, 0, 0x024C, 0, 0x4686, 1};
constexpr int kFirstFilterControlWord = 2;
constexpr int kFullRasterWord = 8;
constexpr int kFirstClearedImageWord = 137;
constexpr int kFirstClearedOutputWord = 4;
constexpr int kLastClearedOutputWord = 254;

// An out-of-range bank is reported and then treated as ME 0, which keeps channel ids below 16.
std::uint8_t MeIdOf(std::uint8_t cd)
{
    // Banks are their own ME ids here.
    if (cd > 3) {
        SYSTEM_ERROR("CTLConvert::convertCDToMEId: Illegal Conversion: setting to kME1");
        return 0;
    }
    return cd;
}

}  // namespace

CTEAdapted2MEBoard::CTEAdapted2MEBoard(std::uint8_t cd) : m_cd(cd)
{
    mpHal = CTELLHal::Instance();
    const std::uint8_t me = MeIdOf(cd);
    for (int j = 0; j < kKeyersPerTEBank; ++j) {
        auto& keyer = mpKeyerTE[static_cast<std::size_t>(j)];
        keyer = std::make_unique<cKeyerTE>(static_cast<MEIdType>(me), static_cast<KeyerIDType>(j), this);
        // Four consecutive channels per ME: ME 2, keyer 3 gives 2 * 4 + 3 = 11.
        const int id = me * kKeyersPerTEBank + j;
        if (id < kTEHalChannels) {
            mpHal->setKeyerTEptr(static_cast<eTEHalChanID>(id), keyer.get());
        }
    }
    mpFilterControl = std::make_unique<cTEFilterControl>(cd == 0 ? kFilterPortBank0 : kFilterPortOtherBanks);
    const CLogInOutMap* map = CLogInOutMap::GetInstance();
    mpTransform = std::make_unique<cTETransform>(map->GetLogTETransformEngine(cd));
    mpOutput = std::make_unique<cTEOutput>(map->GetLogTEOutputRecursive(cd));
    // Has to come after the wrappers are built, because it calls through mpFilterControl and
    // mpOutput.
    initBoard();
    os::printf("\nCTEAdapted2MEBoard initBoard done");
}

// The hardware layer holds plain pointers, so they must go before the keyers are destroyed. An
// entry is cleared only while it still points to this board's keyer; one that another board has
// since registered stays.
CTEAdapted2MEBoard::~CTEAdapted2MEBoard()
{
    for (int j = 0; j < kKeyersPerTEBank; ++j) {
        const int id = MeIdOf(m_cd) * kKeyersPerTEBank + j;
        if (mpHal->keyerAt(static_cast<eTEHalChanID>(id)) == mpKeyerTE[static_cast<std::size_t>(j)].get()) {
            mpHal->setKeyerTEptr(static_cast<eTEHalChanID>(id), nullptr);
        }
    }
}

// The result is inverted: false means that the board is present.
bool CTEAdapted2MEBoard::initBoard()
{
    const bool present = isPresent();
    loadTEFilterATSideAB();
    for (int word = kFirstClearedImageWord; word < kTEFilterImageWords; ++word) {
        mSideAImage[static_cast<std::size_t>(word)] = 0;
    }
    if (std::int16_t* output = CLogInOutMap::GetInstance()->GetLogTEOutputRecursive(m_cd)) {
        for (int word = kFirstClearedOutputWord; word <= kLastClearedOutputWord; ++word) {
            output[word] = 0;
        }
    }
    mpOutput->initOutputRecur();
    return !present;
}

bool CTEAdapted2MEBoard::loadTEFilterATSideAB()
{
    mpFilterControl->initFilters();
    std::int16_t* window = CLogInOutMap::GetInstance()->GetLogTEFilterControl(m_cd);
    for (int word = 0; word < kTEFilterControlWords; ++word) {
        mSideAImage[static_cast<std::size_t>(word)] = 0;
        if (window != nullptr) {
            window[word] = 0;
        }
    }
    // Runs after the clearing loop, which would otherwise wipe these values from the image.
    for (std::size_t i = 0; i < kFilterControlInit.size(); ++i) {
        mSideAImage[kFirstFilterControlWord + i] = kFilterControlInit[i];
    }
    xferTEFilterSideAImage2HW();
    return true;
}

// Changes the image only; the registers keep their old value until a transfer. MEs 0 and 2 use
// side A, 1 and 3 side B. Switching keyer 1 off turns 0x0011 into 0x0001.
void CTEAdapted2MEBoard::setTEFilterFullRaster(MEIdType me, KeyerIDType keyer, bool on)
{
    static constexpr std::array<std::uint16_t, 4> kKeyerBits{0x0001, 0x0010, 0x0100, 0x1000};
    // The unsigned casts make negative ids large, so one comparison rejects both ends.
    if (static_cast<unsigned>(keyer) >= kKeyerBits.size() || static_cast<unsigned>(me) > 3) {
        return;
    }
    const std::uint16_t bit = kKeyerBits[static_cast<std::size_t>(keyer)];
    std::int16_t& word = (me == 0 || me == 2) ? mSideAImage[kFullRasterWord] : mSideBImage[kFullRasterWord];
    auto value = static_cast<std::uint16_t>(word);
    value = static_cast<std::uint16_t>(value & ~bit);
    if (on) {
        value = static_cast<std::uint16_t>(value | bit);
    }
    word = static_cast<std::int16_t>(value);
}

void CTEAdapted2MEBoard::xferTEFilterSideAImage2HW()
{
    std::int16_t* window = CLogInOutMap::GetInstance()->GetLogTEFilterControl(m_cd);
    if (window == nullptr) {
        return;
    }
    for (int word = 0; word < kTEFilterControlWords; ++word) {
        window[word] = mSideAImage[static_cast<std::size_t>(word)];
    }
}

}  // namespace mixer
