#include "mixer/hardware/options/sys_config_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace mixer {
namespace {

using namespace SysOption;

constexpr int kAuxBuses = 48;
constexpr int kAuxBusesInFirstGroup = 40;
constexpr int kTwoBankRack = 1;

constexpr int AuxOption(int aux)
{
    return aux < kAuxBusesInFirstGroup ? AUX_1_8 + aux / 8 : AUX_41_48 + (aux - kAuxBusesInFirstGroup) / 8;
}

std::optional<int> ScanDecimal(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() ? std::optional(static_cast<int>(value)) : std::nullopt;
}

// The index of the text that the bytes spell. A text's terminator counts, but nothing behind it.
std::optional<std::size_t> FindLiteral(const std::string& bytes, std::span<const char* const> texts)
{
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (std::strncmp(bytes.c_str(), texts[index], bytes.size()) == 0) {
            return index;
        }
    }
    return std::nullopt;
}

}  // namespace

CSysConfigBase::CSysConfigBase() : m_pcMfHw(CMainframeHardware::FindInstance())
{
    m_debugMask = kDefaultDebugMask;
}

std::uint8_t CSysConfigBase::GetSOVecIdx(int number) const
{
    return number >= 0 && number < kNumSysOptions ? m_options[number] : 0;
}

bool CSysConfigBase::MfRackType2Me() const
{
    return m_mfRackType == kTwoBankRack;
}

bool CSysConfigBase::HasBit(int number, int bit) const
{
    return bit >= 0 && (GetSOVecIdx(number) >> bit % 8 & 1) != 0;
}

void CSysConfigBase::PutBit(int number, int bit, bool on)
{
    if (bit < 0 || number >= kNumSysOptions) {
        return;
    }
    const int mask = 1 << bit % 8;
    m_options[number] = static_cast<std::uint8_t>(on ? m_options[number] | mask : m_options[number] & ~mask);
}

bool CSysConfigBase::HasOptionAuxBus(int aux) const
{
    return aux < kAuxBuses && HasBit(AuxOption(aux), aux);
}

void CSysConfigBase::SetOptionAuxBus(int aux)
{
    if (aux < kAuxBuses) {
        PutBit(AuxOption(aux), aux, true);
    }
}

void CSysConfigBase::ClearOptionAuxBus()
{
    for (int aux = 0; aux < kAuxBuses; ++aux) {
        PutBit(AuxOption(aux), aux, false);
    }
}

bool CSysConfigBase::HasOptionColbgd(int background) const
{
    return HasBit(COLBGD_1_8, background);
}

bool CSysConfigBase::HasOptionColbgdME(std::uint8_t bank) const
{
    return HasBit(COLBGD_ME, bank);
}

bool CSysConfigBase::HasOptionDVxChannel(std::uint8_t channel) const
{
    return HasBit(DVX_CHANNEL, channel);
}

bool CSysConfigBase::HasOptionRamRecChannel(std::uint8_t channel) const
{
    return HasBit(RAMREC_CHANNEL, channel);
}

bool CSysConfigBase::HasOptionKeyFillMatte(std::uint8_t bank, std::uint8_t keyer) const
{
    return HasBit(KFMATTE_PP + bank, keyer);
}

void CSysConfigBase::SetOptionKeyFillMatte(std::uint8_t bank, std::uint8_t keyer, bool on)
{
    PutBit(KFMATTE_PP + bank, keyer, on);
}

void CSysConfigBase::ClearOptionKeyFillMatte()
{
    std::fill_n(&m_options[KFMATTE_PP], kBankCount, 0);
}

bool CSysConfigBase::HasOptionKeyCleanupDensity(std::uint8_t bank, std::uint8_t keyer) const
{
    return HasBit(KCLNDNS_PP + bank, keyer);
}

void CSysConfigBase::SetOptionKeyCleanupDensity(std::uint8_t bank, std::uint8_t keyer)
{
    PutBit(KCLNDNS_PP + bank, keyer, true);
}

void CSysConfigBase::ClearOptionKeyCleanupDensity()
{
    std::fill_n(&m_options[KCLNDNS_PP], kBankCount, 0);
}

void CSysConfigBase::CalcAuxAvailable()
{
    int available = 0;
    for (int aux = 0; aux < kAuxBuses; ++aux) {
        if (available >= m_options[MAX_AUX]) {
            PutBit(AuxOption(aux), aux, false);
        } else if (HasOptionAuxBus(aux)) {
            ++available;
        }
    }
}

bool CSysConfigBase::ReadEeprom(std::uint32_t board, std::uint8_t device, std::uint8_t reg, void* buffer,
                                int length) const
{
    return m_pcMfHw != nullptr && m_pcMfHw->I2CRead(board, 0, device, reg, buffer, length);
}

std::string CSysConfigBase::ReadControllerText(std::uint8_t device, std::uint8_t reg, int length) const
{
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    ReadEeprom(kControllerAddress, device, reg, text.data(), static_cast<int>(text.size()));
    return text;
}

std::uint32_t CSysConfigBase::GetBinaryNumericOptionFromEEPROM(std::uint8_t device, std::uint8_t reg,
                                                               int length, std::uint32_t min,
                                                               std::uint32_t max,
                                                               std::uint32_t fallback) const
{
    std::uint32_t value = 0;
    ReadEeprom(kControllerAddress, device, reg, &value, std::clamp<int>(length, 1, sizeof(value)));
    return value >= min && value <= max ? value : fallback;
}

std::uint8_t CSysConfigBase::GetNumericOptionFromEEPROM(std::uint8_t device, std::uint8_t reg, int length,
                                                        std::uint8_t fallback) const
{
    return static_cast<std::uint8_t>(ScanDecimal(ReadControllerText(device, reg, length)).value_or(fallback));
}

std::uint8_t CSysConfigBase::GetLiteralOptionFromEEPROM(std::uint8_t device, std::uint8_t reg, int length,
                                                        std::span<const char* const> texts,
                                                        std::uint8_t fallback) const
{
    return static_cast<std::uint8_t>(
        FindLiteral(ReadControllerText(device, reg, length), texts).value_or(fallback));
}

bool CSysConfigBase::I2CCheckBackplane(const std::uint8_t* image, int length)
{
    constexpr std::size_t kModelOffset = 0x52;
    constexpr std::size_t kModelLength = 8;
    constexpr std::size_t kInputsLength = 4;

    ByteReader reader(ByteSpan(image, static_cast<std::size_t>(std::max(length, 0))));
    reader.Skip(kModelOffset);
    const ByteSpan model = reader.Bytes(kModelLength);
    const int inputs = ScanDecimal(std::string(reader.Text(kInputsLength))).value_or(0);

    if (model.empty() || !FindLiteral(std::string(model.begin(), model.end()), optionMfTypeStringTable)) {
        SYSTEM_ERROR("CHECK BACKPLANE MAINFRAME_TYPE");
        return false;
    }
    if (inputs < 1 || inputs > kMaxInputs) {
        SYSTEM_ERROR("CHECK BACKPLANE NUM_INPUTS");
        return false;
    }
    return true;
}

bool CSysConfigBase::OnShowState()
{
    os::printf("*********** system options ***********\n\r");
    PrintOptions("\n");
    return true;
}

void CSysConfigBase::PrintOptions(const char* lineBreak) const
{
    constexpr int kOptionsPerLine = 5;
    for (const SysOptionRow& row : sysOptionList) {
        const bool last = (row.number + 1) % kOptionsPerLine == 0;
        os::printf("%-10.10s:%x %s", row.name, m_options[row.number], last ? lineBreak : "");
    }
}

}  // namespace mixer
