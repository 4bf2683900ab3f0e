// The simulated main board: reference detection, aux bus status, rack fans, temperature sensors, and the
// ports and memory of the RAM recorder. It starts healthy, locked to a 625-line reference.
#pragma once

#include "platform/sim/ram_recorder_controller.h"
#include "platform/sim/video_board.h"

#include <array>
#include <map>
#include <span>

namespace os::sim {

enum class Reference
{
    None,
    Lines625,
    Lines525
};

class MainBoard : public VideoBoard
{
public:
    static constexpr int kNumFpgas = 4;
    static constexpr int kNumSensors = 5;

    // Byte addresses in the area behind the recorder's register port.
    static constexpr std::uint32_t kStatusBlock = 0x000;
    static constexpr std::uint32_t kMetadataAddressWord = kStatusBlock + 326 * 4;
    static constexpr std::uint32_t kCommandBlock = 0x800;

    // Where the recorder keeps its metadata, which starts empty but valid. The recorder's own addresses, in
    // its status block and in the DMA address register, count 256-byte units.
    static constexpr std::uint32_t kMetadataAddress = 0x0FF00000;
    static constexpr std::uint32_t kAddressUnit = 256;

    MainBoard();

    // Applies to both sync inputs.
    void SetReference(Reference reference);

    void SetAuxSignal(int aux, Signal signal);  // aux 1 to 10
    void SetAux1Timing(std::uint16_t pixel, std::uint16_t line);
    void FailFan(int fan, bool failed = true);  // fan 1 or 2

    I2cDevice& Sensor(int index);
    void SetTemperature(int index, std::uint16_t degrees) { Sensor(index).SetWord(0, degrees); }

    std::uint32_t& RecorderWord(std::uint32_t portAddress);
    std::vector<std::uint8_t> ReadRecorderMemory(std::uint32_t address, std::size_t size);
    void WriteRecorderMemory(std::uint32_t address, std::span<const std::uint8_t> data);
    RamRecorderController& Recorder() { return m_recorder; }

private:
    static constexpr std::size_t kPortWords = 1024;
    static constexpr std::size_t kPageSize = 4096;

    std::uint32_t ReadPort(std::uint32_t address, BusWidth width) override;
    void WritePort(std::uint32_t address, std::uint32_t value, BusWidth width) override;
    std::uint32_t& NextRecorderWord();
    std::uint8_t& MemoryByte(std::uint32_t address);
    void StoreEmptyMetadata();

    std::array<std::uint32_t, kPortWords> m_portArea{};
    RamRecorderController m_recorder{m_portArea};
    std::map<std::uint32_t, std::array<std::uint8_t, kPageSize>> m_memoryPages;
    std::uint8_t* m_lastPage = nullptr;
    std::uint32_t m_lastPageNumber = 0;
    std::uint32_t m_portAddress = 0;
    std::uint32_t m_dmaAddress = 0;
};

}  // namespace os::sim
