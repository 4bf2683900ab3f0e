// The file driver of the archive devices under "/appfiles/": reading one packs the folder of its file type,
// writing one unpacks beside that folder, and moves the files in only when the whole archive has come.
#pragma once

#include <string>

#include "mixer/storage/files/file_driver.h"
#include "mixer/storage/transfer/appli_file_types.h"
#include "mixer/storage/transfer/file_archive.h"

namespace mixer {

class CArchiveFileDriver : public CFileDriver
{
public:
    explicit CArchiveFileDriver(AppliFileTypeData::FileType type) : m_type(type) {}

    // Store the type's archive on a TFTP server, or fetch it from there: 0 or -1. `folder` is the frame's
    // folder in the stored application, such as "show/mf1\"; the archive lies beside it. Not under
    // semMVideoObject.
    static int saveArchive(AppliFileTypeData::FileType type, const std::string& folder,
                           const std::string& server);
    static int loadArchive(AppliFileTypeData::FileType type, const std::string& folder,
                           const std::string& server);
    // The same into `live`, the frame's folder of the type, whose files stay as they were unless the whole
    // archive comes in: they are set aside for the transfer, and put back when it fails.
    static int loadArchiveReplacing(AppliFileTypeData::FileType type, const std::string& live,
                                    const std::string& folder, const std::string& server);
    // For the start: a load that a power cut or a kill broke off may have left a frame folder set aside
    // beside one that it had begun to fill. The folder set aside is put back in place of the other, and a
    // half-unpacked archive beside it removed, so each folder holds its files from before the load or, where
    // its archive came whole, those of the load. `applications` is the count of numbered applications.
    static void PutBackFoldersSetAside(int applications);
    // Sets `live` aside as a copy, for a load that keeps the folder in place: the copy is made under another
    // name and only then takes the name of a folder set aside, so a start never puts back half a copy.
    // False, with nothing set aside, where the copy failed.
    static bool CopyAside(const std::string& live);
    // Removes the folder set aside beside `live` once it is no longer wanted. It is first renamed out of
    // the way, so a start after a cut in the middle never takes what is left of it for the folder before the
    // load.
    static void DiscardSetAside(const std::string& live);

    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override { return m_archive.serialize(buffer); }
    int Write(ByteSpan bytes) override;
    int Close(bool fileOk, int objNr) override;
    int Drive(int) override { return 0; }

private:
    AppliFileTypeData::FileType m_type = AppliFileTypeData::FILE_APPLI;
    CFileArchive m_archive;
    std::string m_live;      // the folder that a written archive is for
    std::string m_incoming;  // where it is unpacked first, when the folder's owner checks it
};

}  // namespace mixer
