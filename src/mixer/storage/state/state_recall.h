// The driver of an application's "state.bin". Reading gives a snapshot of the video state; writing hands each
// object its stored record and has it drive the hardware. The driver works in a buffer of its own, so a file
// that waits for the loader is safe from other transfers, and takes semMVideoObject for each pass.
#pragma once

#include <cstdint>
#include <vector>

#include "mixer/storage/files/file_driver.h"
#include "mixer/storage/state/state_record.h"

namespace mixer {

class CVideoObject;
class CVideoStateBase;

inline constexpr std::string_view kStateFileType = "STATE_MF";

class CStateRecall : public CFileDriver
{
public:
    // With `checkFirst`, a file that is written directly is checked and corrected before it is recalled.
    CStateRecall(CVideoStateBase& videoState, bool checkFirst);

    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override;
    int Write(ByteSpan bytes) override;
    int Close(bool fileOk, int objNr) override;

    // Corrects the received records in place, and gives the objects' check bits.
    int Check(std::uint8_t argument) override;

    // Call 0 recalls, call 1 drives, later calls do nothing.
    int Drive(int callNr) override;

    const char* GetName() const override { return "STATRCL"; }

private:
    enum class Phase
    {
        RecallData,
        DriveHardware
    };

    bool FindRecords();
    int Recall(Phase phase);
    int CheckRecord(const StateRecord& record) const;
    void RecallRecord(Phase phase, const StateRecord& record);
    CVideoObject* FindObject(const StateRecord& record) const;

    CVideoStateBase& m_videoState;
    bool m_checkFirst = false;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_position = 0;
    std::vector<StateRecord> m_records;  // of a file that was received whole
};

}  // namespace mixer
