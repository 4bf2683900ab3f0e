#include "mixer/recall/memories/files/memo_archive_check.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/contents/memo_object.h"
#include "mixer/recall/memories/files/memo_file_streams.h"
#include "mixer/recall/memories/object/memo.h"
#include "platform/io/directory.h"
#include "platform/kernel/task.h"

#include <memory>

namespace mixer {
namespace {

// Register files are "reg.N" and "undo.N"; the folder holds nothing else that a memory reads.
bool IsRegisterFile(const std::string& name)
{
    return name.starts_with("reg.") || name.starts_with("undo.");
}

}  // namespace

// Each register is checked under a take of the video lock of its own: an archive of many registers leaves
// the fields their time.
bool CMemoArchiveCheck::Accepts(AppliFileTypeData::FileType /*type*/, const std::string& folder)
{
    {
        const VideoLock lock;
        // The end of the edit writes the register under edit over what the archive brought. A load of the
        // application ends the edit with the register as the application holds it, so only a put of its own
        // is refused.
        if (!m_memo.ItsApplicationLoads() && m_memo.EditsRegister()) {
            // The file server passes this on to its client.
            os::taskFailureTextSet("the memory edits a register: end the edit, then put the archive again");
            SYSTEM_ERROR("archive of memory %02x %02x refused: the memory edits register %d\n",
                         m_memo.GetCmdDestObj().cd, m_memo.GetCmdDestObj().co, m_memo.EditedRegister());
            return false;
        }
    }
    for (const std::string& name : os::listDirectory(folder.c_str())) {
        const std::string path = folder + "/" + name;
        // The half-written file of an interrupted store, packed by an older frame: it never lands.
        if (COutputStreamMemo::IsHalfWritten(name)) {
            os::remove(path.c_str());
            continue;
        }
        if (!IsRegisterFile(name)) {
            continue;
        }
        // The folder is the archive's own until it is accepted: its file is read with the lock let go, so
        // that a slow drive holds up the transfer and not the outputs, and only made into a register under
        // it. The reader takes the bytes over before the lock, since a long register's file is megabytes.
        CInputStreamMemo stream(&m_memo, CInputStreamMemo::ReadFileBytes(path.c_str(), 0));
        const VideoLock lock;
        const std::unique_ptr<CMemoObject> object(stream.Bad() ? nullptr : stream.Read());
        // A register that ends inside its records is cut short, and refused as a damaged one is.
        if (object == nullptr || !stream.Good()) {
            SYSTEM_ERROR("register %s of the archive refused: it is no memory file.\n", name.c_str());
            return false;
        }
    }
    return true;
}

bool CMemoArchiveCheck::Packs(const std::string& name) const
{
    return !COutputStreamMemo::IsHalfWritten(name);
}

void CMemoArchiveCheck::Replaced(AppliFileTypeData::FileType /*type*/)
{
    m_memo.RegistersArrived();
}

}  // namespace mixer
