// The check of a memory's registers that come by an archive: each register file must read as a memory
// object, or none of the archive's files take the place of the memory's own. Once they have, the memory
// builds its register list anew. Plugged into the archive device by the memory for the folder of its
// registers; it takes the video-object lock itself, since the archive device calls it from the task that
// writes the archive.
#pragma once

#include "mixer/storage/transfer/archive_check.h"

namespace mixer {

class CMemo;

class CMemoArchiveCheck final : public CArchiveCheck
{
public:
    explicit CMemoArchiveCheck(CMemo& memo) : m_memo(memo) {}

    bool Accepts(AppliFileTypeData::FileType type, const std::string& folder) override;
    void Replaced(AppliFileTypeData::FileType type) override;
    bool Packs(const std::string& name) const override;

private:
    CMemo& m_memo;
};

}  // namespace mixer
