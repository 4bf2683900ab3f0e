// The drivers of the effect devices. "/TE_EFF<bank>/effNNN.qte": reading has the bank's master encode effect
// NNN into a container, writing hands a received container to the master, which decodes it into the slot.
// "/tl_eff<bank>/...": reading gives the headers of the bank's effects 0 to 99 at once. One driver serves one
// transfer in the task of that transfer, which takes the video-object lock for the master's part.
#pragma once

#include "mixer/storage/files/file_driver.h"

#include <memory>
#include <vector>

namespace mixer {

class CTEMaster;
class CTLFileOper;

class CTEFileDriver : public CFileDriver
{
public:
    CTEFileDriver();
    ~CTEFileDriver() override;

    const char* GetName() const override { return "TE_FD"; }
    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override;
    int Write(ByteSpan bytes) override;
    int Close(bool fileOk, int objNr) override;
    int Drive(int) override { return 0; }

private:
    CTEMaster* mpTEMaster = nullptr;
    int mEffectNum = -1;
    std::unique_ptr<CTLFileOper> mpFileOper;
    std::vector<std::uint8_t> mBuffer;
    std::size_t mPosition = 0;
};

class CTLEffHdrFileDriver : public CFileDriver
{
public:
    const char* GetName() const override { return "TL_EFF_INFO"; }
    int Open(const FileOpenRequest& request) override;
    int Read(std::span<std::uint8_t> buffer) override;
    int Write(ByteSpan bytes) override;
    int Close(bool fileOk, int objNr) override;
    int Drive(int) override { return 0; }

private:
    CTEMaster* mpTEMaster = nullptr;
    std::vector<std::uint8_t> mBuffer;
    std::size_t mSize = 0;
    std::size_t mPosition = 0;
};

}  // namespace mixer
