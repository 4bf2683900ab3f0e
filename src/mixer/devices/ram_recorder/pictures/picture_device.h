// A picture store seen as a file: reading it gives a pix stream of the picture selected for transfer, and
// writing a pix stream into it loads a picture. The stream is a fixed file header, four separator bytes, a
// text header of key=value lines ended by a zero byte, and the picture data up to the end of the file. This
// class frames the stream and keeps its state; a subclass supplies the picture data and what its header says.
// Used by the task that serves a file transfer; Open keeps a second user waiting.
#pragma once

#include "mixer/hardware/firmware/device_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mixer {

class CPictureDevice : public CDeviceFile
{
public:
    static constexpr int kReadMode = 0;
    static constexpr int kWriteMode = 1;

    static constexpr std::string_view s_fileHeader{
        "device:JX48\r\nPIXSTREAM_MF\r\nBIN_PIX\r\nVersion 1.0\r\n\0", 50};
    static constexpr std::size_t s_headerCharsToCompare = 36;
    static constexpr std::size_t kSeparatorBytes = 4;
    static constexpr std::uint8_t kSeparator = 0xFF;
    static constexpr std::size_t kLineSize = 1280;

    explicit CPictureDevice(const char* deviceName);

    bool OnShowState() override;

    int Open(int mode) override;
    // A write that failed or did not end with a whole picture is refused here.
    int Close() override;
    int Read(char* buffer, int length) override;
    int Write(const char* buffer, int length) override;
    // A written picture that broke off is given up at Close, not finished.
    int Abort() override;
    int GetSize() override { return 0; }
    bool IsDone() override { return true; }

    bool IsActive() const { return !m_status.done && !m_status.error; }
    bool HasError() const { return m_status.error; }

protected:
    enum EStreamState : std::uint32_t
    {
        kFileHeader = 1,
        kSeparatorState = 2,
        kPixHeader = 3,
        kPictureData = 4,
        kClosed = 5,
    };

    struct _StatusStruct
    {
        bool done = false;
        bool error = false;
    };

    void SetDone(bool done) { m_status.done = done; }
    void SetError(bool error) { m_status.error = error; }

    virtual int LoadPixHeaderDown() { return 0; }
    virtual void CreatePixHeader();
    void DeletePixHeader();
    virtual std::uint32_t GetPixNumFrames() const { return 0; }
    void ParsePixHeaderLine(std::string_view line);
    // Whether the key was known.
    virtual bool ParsePixHeaderLineEntry(std::string_view key, std::string_view value);
    // Sets the error when the picture's standard is not the frame's. A plain 525-line picture may be taken
    // while the frame runs the enhanced blanking.
    bool CheckStandard(std::string_view value, bool plainFor525Enhanced);

    // Keeps the text and its ending zero as the header to send.
    void SetPixHeader(std::string_view text, std::size_t capacity);

    virtual int ReadData(char* buffer, int length) = 0;
    virtual int ReadDataEnd() = 0;
    virtual int ReadDataStart() = 0;
    virtual int WriteData(const char* data, int length) = 0;
    virtual int WriteDataEnd() = 0;
    virtual int WriteDataStart() = 0;
    // Gives up a write without finishing its last frame.
    virtual int WriteDataAbort() = 0;

    static const char* CurrentStandardName();

private:
    int ReadFileHeader(char* buffer, int length);
    int ReadSeparator(char* buffer, int length);
    int ReadPixHeader(char* buffer, int length);
    int ReadPictureData(char* buffer, int length);
    int WriteFileHeader(const char* data, int length);
    int WriteSeparator(int length);
    int WritePixHeader(const char* data, int length);
    int WritePictureData(const char* data, int length);

    _StatusStruct m_status;
    std::uint32_t m_state = kClosed;
    std::uint32_t m_counter = 0;  // bytes handled in the current state
    std::vector<char> m_pixHeader;
    std::size_t m_pixHeaderLength = 0;
    std::string m_line;
};

}  // namespace mixer
