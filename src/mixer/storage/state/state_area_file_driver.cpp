/*
 * Puts a state area behind the file interface by way of a private copy, taken when the driver is
 * made. The area itself is changed in Close, once the copy has passed the checks there. The
 * registrations tie each file type to the area that its driver serves.
 */
#include "mixer/storage/state/state_area_file_driver.h"

#include <algorithm>

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/storage/state/state_record.h"

namespace mixer {
namespace {

template <typename Area>
std::shared_ptr<CFileDriver> CreateDriver(const ObjectDeviceSpec&)
{
    return std::make_shared<CStateAreaFileDriver>(*Area::GetInstance());
}

const FileDriverRegistration kAppliAreaFiles{kAppliAreaFileType, CreateDriver<CApplicationState>};
const FileDriverRegistration kEnvirAreaFiles{kEnvirAreaFileType, CreateDriver<CEnvironmentState>};
const FileDriverRegistration kVideoAreaFiles{kVideoAreaFileType, CreateDriver<CVideoState>};

}  // namespace

// The copy is taken without the lock: the emergency save reads these files when its owner may be dead.
CStateAreaFileDriver::CStateAreaFileDriver(CStateArea& area)
    : m_area(area), m_copy(area.Occupied().begin(), area.Occupied().end())
{
    Serve(m_copy);
}

int CStateAreaFileDriver::Close(bool fileOk, int)
{
    if (m_mode != FileMode::Write || !fileOk) {
        return 0;
    }
    if (!AtEnd() || !HasTheAreasRecords()) {
        SYSTEM_ERROR("file does not match the records of %s!", m_area.GetName());
        return -1;
    }
    // Held through ApplyReplacedState too, which expects its caller to have the lock.
    const VideoLock lock;
    // The headers are copied along with the data, but they name the same records, so none moves
    // and pointers into the area stay good.
    std::ranges::copy(m_copy, m_area.GetBeginAddr());
    ApplyReplacedState(m_area);
    return 0;
}

bool CStateAreaFileDriver::HasTheAreasRecords()
{
    const auto sameRecord = [](const StateRecord& a, const StateRecord& b) {
        return a.cd == b.cd && a.co == b.co && a.data.size() == b.data.size();
    };
    const StateRecordChain received = WalkStateRecords(m_copy);
    // Order counts: records of 4 and 8 bytes do not match the same two the other way round.
    return received.intact &&
           std::ranges::equal(received.records, WalkStateRecords(m_area.Occupied()).records, sameRecord);
}

}  // namespace mixer
