#include "mixer/recall/memories/object/register_list_file.h"

#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/default_file_driver.h"
#include "mixer/storage/files/object_file.h"
#include "platform/kernel/task.h"
#include "platform/net/tftp.h"

#include <memory>

namespace mixer {
namespace {

constexpr std::string_view kRegisterListVersion = "VERSION: 1.1";

class CRegisterListFileDriver : public CDefaultFiledriver
{
public:
    using CDefaultFiledriver::CDefaultFiledriver;

    int Open(const FileOpenRequest& request) override
    {
        KeepOpenRequest(request);
        if (request.mode != FileMode::Read) {
            // A client that tries hears why; the refusal is no fault of the frame's, so nothing is logged.
            os::taskFailureTextSet("the register list is read only");
            return -1;
        }
        return CDefaultFiledriver::Open(request);
    }

    bool OpenFailedIsOk() override { return m_mode != FileMode::Read; }

    const char* GetName() const override { return "REGLST_FD"; }
};

const FileDriverRegistration kRegisterListFiles{
    kRegisterListFileType,
    [](const ObjectDeviceSpec& device) { return std::make_shared<CRegisterListFileDriver>(device.area); }};

}  // namespace

OBJ_DEV* PublishRegisterList(std::span<std::uint8_t> block)
{
    ObjectDeviceSpec spec{.name = kRegisterListFileName,
                          .area = block,
                          .sema = semMVideoObject,
                          .appNr = 0,
                          .includeHeader = true,
                          .objNr = 0,
                          .fileType = kRegisterListFileType,
                          .fileFormat = std::string(kFormatBinObject),
                          .fileVersion = std::string(kRegisterListVersion)};
    OBJ_DEV* const device = CObjectFile::GetInstance()->ObjDeviceCreate(std::move(spec));
    if (device != nullptr) {
        // The list alone: a beginning of names would let a put leave any file of that name on flash.
        os::tftpdFileAdd(kRegisterListFileName);
    }
    return device;
}

}  // namespace mixer
