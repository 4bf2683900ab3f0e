// What the owner of an archive's folder checks of the files that a written archive brings, before they take
// the place of the frame's own. The archive device unpacks into a folder beside the live one, asks the check,
// and moves the files over only when it accepts them; otherwise the write fails and the live folder is as it
// was.
//
// The memories plug one in for the folders of their registers. The archive device calls it in the task that
// writes the archive (the TFTP server's or the application loader's), without the video-object lock.
#pragma once

#include "mixer/storage/transfer/appli_file_types.h"

#include <string>

namespace mixer {

class CArchiveCheck
{
public:
    virtual ~CArchiveCheck() = default;

    // Whether the files unpacked into `folder` may replace the live ones.
    virtual bool Accepts(AppliFileTypeData::FileType type, const std::string& folder) = 0;
    // The live folder now holds them.
    virtual void Replaced(AppliFileTypeData::FileType type) = 0;
    // Whether a file of the live folder goes into the archive that a read of the device packs.
    virtual bool Packs(const std::string& /*name*/) const { return true; }
};

// One check for each file type; null takes it away.
void SetArchiveCheck(AppliFileTypeData::FileType type, CArchiveCheck* check);

}  // namespace mixer
