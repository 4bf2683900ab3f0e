#include "mixer/storage/state/state_recall.h"

#include <algorithm>
#include <optional>

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

namespace mixer {
namespace {

constexpr unsigned kDebugRecall = 0x8000;

// The recall modifier that tells an object where its state comes from.
constexpr std::uint16_t kRecallFromStateFile = 0x40;

// Records checked under one take of the lock, and recalled or driven in one slice of a load: a few
// microseconds each, so that a slice is a tenth of a millisecond or two.
constexpr std::size_t kRecordsCheckedAtOnce = 64;
constexpr int kRecordsPerSlice = 64;

// Nobody else checks a file that a client writes directly, and the objects trust what they recall.
const FileDriverRegistration kStateFiles{kStateFileType, [](const ObjectDeviceSpec&) {
                                             return std::make_shared<CStateRecall>(
                                                 *CVideoState::GetInstance(), true);
                                         }};

void ReportFailedCheck(const CVideoObject& object)
{
    if (global_LogDetailedCheckResults == 1) {
        os::printf("\nCheckVidState not OK for Object: %s", object.GetName());
    } else if (global_LogDetailedCheckResults == 2) {
        SYSTEM_ERROR("%s", "");
        ERROR_LOG("\nCheckVidState not OK for Object: %s", object.GetName());
    }
}

void PrintCheckSummary(int result)
{
    const bool changed = (result & BLOCK_CHANGED) != 0;
    const bool notOk = (result & BLOCK_INVALID) != 0;
    os::print(" Load application: state is");
    if (changed) {
        os::print(" changed");
    } else {
        os::print(notOk ? " not" : "");
        os::print(" ok");
    }
    if ((result & BLOCK_SHORT) != 0) {
        os::print(notOk && !changed ? " and" : " but");
        os::print(" some objects state size changed");
    }
    os::print(".\n");
}

}  // namespace

CStateRecall::CStateRecall(CVideoStateBase& videoState, bool checkFirst)
    : m_videoState(videoState), m_checkFirst(checkFirst)
{
    SetDebug(kDefaultDebugMask);
}

int CStateRecall::Open(const FileOpenRequest& request)
{
    if (request.fileFormat != kFormatBinObject) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("CStateRecall::Open: file format not supported '%s'\n",
                   std::string(request.fileFormat).c_str());
        return -1;
    }
    KeepOpenRequest(request);

    if (m_mode == FileMode::Read) {
        const VideoLock lock;
        m_buffer.assign(m_videoState.Occupied().begin(), m_videoState.Occupied().end());
    } else if (m_mode != FileMode::Write) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("CStateRecall::Open: illegal access mode 0x%x\n", static_cast<int>(m_mode));
        return -1;
    } else if (m_fromLoader && !RegisterWithLoader()) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("CStateRecall::Open: no add file driver!\n");
        return -1;
    }
    return 0;
}

int CStateRecall::Read(std::span<std::uint8_t> buffer)
{
    if (m_mode != FileMode::Read) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("CStateRecall::Read: illeg. read access 0x%x!\n", static_cast<int>(m_mode));
        return -1;
    }
    return DeliverBytes(m_buffer, m_position, buffer);
}

int CStateRecall::Write(ByteSpan bytes)
{
    if (m_mode != FileMode::Write) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("CStateRecall::Write: illeg. write access 0x%x!\n", static_cast<int>(m_mode));
        return -1;
    }
    if (m_buffer.size() + bytes.size() > static_cast<std::size_t>(m_videoState.GetStateBufferSize())) {
        // The file server passes this on to its client.
        os::taskFailureTextSet("file larger than the state buffer");
        return -1;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    return static_cast<int>(bytes.size());
}

int CStateRecall::Close(bool fileOk, int objNr)
{
    m_fileOk = fileOk;
    m_objNr = objNr;
    if (m_mode == FileMode::Read) {
        return 0;
    }
    if (m_mode != FileMode::Write) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("CStateRecall::Close: illegal access mode 0x%x!\n", static_cast<int>(m_mode));
        return 0;
    }
    if (m_fileOk && !FindRecords()) {
        SYSTEM_ERROR("state file is incomplete!");
        m_fileOk = false;
        return -1;
    }
    if (!m_fileOk || m_fromLoader) {
        return 0;
    }

    if (m_checkFirst) {
        Check(0);
    }
    Recall(Phase::RecallData);
    return Recall(Phase::DriveHardware);
}

// False when the header promises more records than arrived: half a state is worse than the present one.
bool CStateRecall::FindRecords()
{
    std::vector<StateRecord> records = WalkStateRecords(m_buffer).records;
    const auto promised = static_cast<std::uint32_t>(m_objNr);
    if (promised > records.size()) {
        return false;
    }
    records.resize(promised);
    m_records = std::move(records);
    return true;
}

// The records are the driver's own, and each is checked against its object alone: a caller without the lock
// has it taken for a few records at a time, so that a big state leaves the fields their time.
int CStateRecall::Check(std::uint8_t)
{
    int combined = 0;
    for (std::size_t first = 0; first < m_records.size(); first += kRecordsCheckedAtOnce) {
        const VideoLock lock;
        if (!lock.Taken()) {
            SYSTEM_ERROR("   SYSTEM_ERROR");
            os::printf("CStateRecall::Check: semTake error!\n");
            return BLOCK_INVALID;
        }
        const std::size_t last = std::min(m_records.size(), first + kRecordsCheckedAtOnce);
        for (std::size_t index = first; index < last; ++index) {
            combined |= CheckRecord(m_records[index]);
        }
    }
    PrintCheckSummary(combined);
    return combined;
}

int CStateRecall::CheckRecord(const StateRecord& record) const
{
    CVideoObject* const object = FindObject(record);
    const int result = object != nullptr ? object->CheckExtra(record.data, false) : 0;
    if (result != 0) {
        ReportFailedCheck(*object);
    }
    return result;
}

int CStateRecall::Drive(int callNr)
{
    if (!m_fileOk) {
        return -1;
    }
    if (callNr > 1) {
        return 0;
    }
    return Recall(callNr == 0 ? Phase::RecallData : Phase::DriveHardware);
}

// A load has the records recalled and driven in slices between fields; it holds the lock once for that.
int CStateRecall::Recall(Phase phase)
{
    std::optional<VideoLock> lock;
    if (os::semOwner(semMVideoObject) != os::taskIdSelf()) {
        lock.emplace();
    }
    if (lock && !lock->Taken()) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        os::printf("CStateRecall::Recall: semTake error!\n\r");
        return -1;
    }
    if (DebugsSummary(kDebugRecall)) {
        DebugPrint("CStateRecall::Recall ObjNo=0x%x pSrc=%p\n", m_objNr, m_buffer.data());
    }
    if (DebugsDetail(kDebugRecall)) {
        DebugPrint("LOOP=0x%x\n", 0);
    }
    CFieldSlices slices(kRecordsPerSlice, this);
    for (const StateRecord& record : m_records) {
        {
            // Each object's drive has it; the field's work between two slices does not.
            std::optional<KeptStateDrive> keptState;
            if (phase == Phase::DriveHardware) {
                keptState.emplace();
            }
            RecallRecord(phase, record);
        }
        slices.Step();
    }
    if (DebugsSummary(kDebugRecall)) {
        DebugPrint("CStateRecall::Recall finished\n");
    }
    return 0;
}

void CStateRecall::RecallRecord(Phase phase, const StateRecord& record)
{
    if (DebugsDetail(kDebugRecall)) {
        DebugPrint("   Header: CDCO=0x%x size=0x%x\n", _TCmdDestObj{record.cd, record.co}.Word(),
                   static_cast<unsigned>(record.data.size()));
    }
    CVideoObject* const object = FindObject(record);
    if (object == nullptr) {
        return;
    }
    if (DebugsDetail(kDebugRecall)) {
        DebugPrint("%s", phase == Phase::RecallData ? "r" : "d");
    }
    if (phase == Phase::RecallData) {
        object->RecallExtra(record.data, kRecallFromStateFile);
    } else {
        object->DriveState();
    }
}

// Null for the version record, and for objects that are gone or belong to another application.
CVideoObject* CStateRecall::FindObject(const StateRecord& record) const
{
    const auto application = static_cast<std::uint16_t>(m_appNr);
    return m_pcDataBase->GetEntryWithApplicationMask({record.cd, record.co}, application)
        .TryAs<CVideoObject>();
}

}  // namespace mixer
