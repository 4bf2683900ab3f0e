// A file driver gives the bytes of an object device their meaning: it produces the content when the file is
// read and consumes it when the file is written. The device makes one driver for each open, and calls it in
// the task that uses the file. A driver that touches video objects takes semMVideoObject itself.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "mixer/base/bytes.h"
#include "mixer/core/objects/object.h"

namespace mixer {

class CDataBase;
class CFileDriver;

// The low byte of the open flags.
enum class FileMode : int
{
    Closed = -1,
    Read = 0,
    Write = 1,
    ReadWrite = 2
};

struct FileOpenRequest
{
    bool fromLoader = false;  // the application loader applies a written file later, through Check and Drive
    FileMode mode = FileMode::Read;
    std::string_view fileFormat;
    int appNr = 0;
    std::string_view name;  // the last name suffix that the device accepted
};

class CBasicFileDriver
{
public:
    virtual ~CBasicFileDriver() = default;

    // 0, or -1 to refuse the open.
    virtual int Open(const FileOpenRequest& request) = 0;

    // The number of bytes delivered, 0 at the end, or -1.
    virtual int Read(std::span<std::uint8_t> buffer) = 0;

    // The bytes behind the header, possibly none. -1 fails the transfer.
    virtual int Write(ByteSpan bytes) = 0;

    // A writing driver applies nothing unless `fileOk`. `objNr` is the count of a received binary header.
    // -1 tells the writer that the file was not taken.
    virtual int Close(bool fileOk, int objNr) = 0;

    // The loader's passes over the drivers that registered with it. Check gives a set of result bits.
    virtual int Check(std::uint8_t argument) = 0;
    virtual int Drive(int callNr) = 0;

protected:
    void KeepOpenRequest(const FileOpenRequest& request)
    {
        m_mode = request.mode;
        m_appNr = request.appNr;
        m_fromLoader = request.fromLoader;
    }

    bool m_open = false;
    FileMode m_mode = FileMode::Read;
    int m_appNr = 0;
    bool m_fromLoader = false;
    int m_objNr = 0;
    bool m_fileOk = false;
};

// What a file driver needs of the application loader, which derives from this and is found at cd 0x30, co 3.
class FileDriverKeeper
{
public:
    // Keeps the driver beyond the close of its file. -1 when every place is taken.
    virtual int AddFileDriver(std::shared_ptr<CFileDriver> driver) = 0;

    // Lets go of a driver whose file was not taken: it is neither checked nor driven, and its place is free
    // for the driver of the file's next attempt.
    virtual void RemoveFileDriver(const CFileDriver& driver) = 0;

protected:
    ~FileDriverKeeper() = default;
};

// The base of the drivers that a device creates.
class CFileDriver : public CBasicFileDriver, public CObject, public std::enable_shared_from_this<CFileDriver>
{
public:
    CFileDriver();

    int Check(std::uint8_t) override { return 0; }

    // True when a refused open is to be expected and needs no entry in the error log.
    virtual bool OpenFailedIsOk() { return false; }

    // For the device, once the file has not been taken: the loader forgets this driver, if it knows it.
    void WithdrawFromLoader();

protected:
    // For Open, when the loader is writing. False when there is no loader or it has no place left.
    bool RegisterWithLoader();

    CDataBase* m_pcDataBase = nullptr;

private:
    FileDriverKeeper* m_pcAppLoad = nullptr;
    bool m_registered = false;
};

// For Read: copies the next bytes of `content` to `buffer`, advances `position` and gives their number.
int DeliverBytes(ByteSpan content, std::size_t& position, std::span<std::uint8_t> buffer);

// A video object that keeps a section of its own in the application file also derives from this. The
// application file driver finds it with dynamic_cast.
class AppDataSource
{
public:
    // The object's driver for that file, or null. The object keeps it.
    virtual CBasicFileDriver* CreateAppDataFD(std::string_view fileName) = 0;

protected:
    ~AppDataSource() = default;
};

}  // namespace mixer
