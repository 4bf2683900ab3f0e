/*
 * Streams a picture in either direction as four sections in fixed order: file header, separator
 * bytes, zero-terminated text header and picture data. Read and Write run the same state machine,
 * where m_state names the section and m_counter tells how far into it the transfer is, so a caller
 * may cut the stream at any byte. A section's method moves m_state on and clears m_counter once
 * its section is complete. The picture transfer itself is started on reaching the section that
 * needs it and ended in Close. Failures are kept as an error flag, which Read, Write and the Close
 * of a write turn into -1.
 */
#include "mixer/devices/ram_recorder/pictures/picture_device.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/time/video_standard.h"
#include "mixer/system/environment/mf_environment.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mixer {
namespace {

constexpr std::uint32_t kTraceStream = 0x10;
// The least buffer size for the text header, not the number of bytes sent; that is
// m_pixHeaderLength.
constexpr std::size_t kBaseHeaderSize = 1001;
// The one 525-line standard whose pictures also pass for its sibling with enhanced blanking.
constexpr std::string_view kPlain525 = "720x525_59i";
constexpr std::string_view kEnhanced525 = "720x525_59iLB";

}  // namespace

CPictureDevice::CPictureDevice(const char* deviceName) : CDeviceFile(deviceName) {}

// Gives an empty name instead of null for a standard without data, because callers put the result
// into a string_view or a %s.
const char* CPictureDevice::CurrentStandardName()
{
    const VideoStandardData* data = GetVideoStandardData(GetCurrentStandard());
    return data != nullptr ? data->name : "";
}

int CPictureDevice::Open(int mode)
{
    // Another mode is refused before the base class or any member is touched.
    if (mode != kReadMode && mode != kWriteMode) {
        return -1;
    }
    CDeviceFile::Open(mode);
    m_state = kFileHeader;
    m_counter = 0;
    m_status = {};
    m_line.clear();
    return 0;
}

int CPictureDevice::Close()
{
    int result = 0;
    if (GetMode() == kReadMode) {
        ReadDataEnd();
    } else if (GetMode() == kWriteMode) {
        // Skipped after an earlier error, so that a more exact text, such as the one for an
        // invalid file format, is not replaced.
        if (m_state != kPictureData && !HasError()) {
            // The file server passes this on to its client.
            os::taskFailureTextSet("file ends before the picture data");
        }
        // A frame of a write that failed is not finished with zeros over the picture that was there.
        const int end = HasError() ? WriteDataAbort() : WriteDataEnd();
        // A write that had failed gives -1 even when WriteDataAbort itself succeeds.
        result = end < 0 || HasError() ? -1 : 0;
    }
    CDeviceFile::Close();
    m_state = kClosed;
    m_line.clear();
    // Needed when the reader stops partway through the text header; a header sent in full is
    // already deleted.
    DeletePixHeader();
    return result;
}

// Only raises the error flag. The picture transfer is given up later, when Close finds the flag
// and calls WriteDataAbort for a write.
int CPictureDevice::Abort()
{
    SetError(true);
    return 0;
}

// The buffer is zero-filled and at least one byte longer than the text. The length counts that one
// zero, since WritePixHeader needs it to find the end of the header: 50 characters with a capacity
// of 1001 give a 1001-byte buffer of which 51 bytes are sent.
void CPictureDevice::SetPixHeader(std::string_view text, std::size_t capacity)
{
    m_pixHeader.assign(std::max(capacity, text.size() + 1), '\0');
    std::ranges::copy(text, m_pixHeader.begin());
    m_pixHeaderLength = text.size() + 1;
}

void CPictureDevice::DeletePixHeader()
{
    m_pixHeader.clear();
    m_pixHeader.shrink_to_fit();
    m_pixHeaderLength = 0;
}

void CPictureDevice::CreatePixHeader()
{
    // The last line has no line break; the terminating zero closes it when the header is read
    // back.
    const std::string text = os::format("numframes=%d\r\nthumbnail=%d\r\nstandard=%s",
                                        static_cast<int>(GetPixNumFrames()), 0, CurrentStandardName());
    SetPixHeader(text, kBaseHeaderSize);
}

// ---------------------------------------------------------------------------------------------------------
// Reading

int CPictureDevice::Read(char* buffer, int length)
{
    if (GetMode() != kReadMode || buffer == nullptr || length < 0) {
        return -1;
    }
    int produced = 0;
    // One call can cross several sections, since each step handles only its own and the next turn
    // picks up the new state. A failed ReadPictureData returns 0, so the loop counts on IsActive
    // turning false after SetError or SetDone.
    while (produced < length && IsActive()) {
        int step = 0;
        switch (m_state) {
        case kFileHeader:
            step = ReadFileHeader(buffer + produced, length - produced);
            break;
        case kSeparatorState:
            step = ReadSeparator(buffer + produced, length - produced);
            break;
        case kPixHeader:
            step = ReadPixHeader(buffer + produced, length - produced);
            break;
        case kPictureData:
            step = ReadPictureData(buffer + produced, length - produced);
            break;
        default:
            if (Debugs(kTraceStream)) {
                DebugPrint("CPictureDevice::Read() : state=%d ==> error\n", static_cast<int>(m_state));
            }
            return -1;
        }
        if (step < 0) {
            return -1;
        }
        produced += step;
    }
    // An error hides the bytes already produced in this call: the caller gets -1, not a partial
    // count.
    return HasError() ? -1 : produced;
}

int CPictureDevice::ReadFileHeader(char* buffer, int length)
{
    const auto count =
        std::min<std::size_t>(static_cast<std::size_t>(length), s_fileHeader.size() - m_counter);
    std::memcpy(buffer, s_fileHeader.data() + m_counter, count);
    m_counter += static_cast<std::uint32_t>(count);
    if (m_counter == s_fileHeader.size()) {
        m_state = kSeparatorState;
        m_counter = 0;
    }
    return static_cast<int>(count);
}

int CPictureDevice::ReadSeparator(char* buffer, int length)
{
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(length), kSeparatorBytes - m_counter);
    std::memset(buffer, kSeparator, count);
    m_counter += static_cast<std::uint32_t>(count);
    if (m_counter == kSeparatorBytes) {
        m_state = kPixHeader;
        m_counter = 0;
    }
    return static_cast<int>(count);
}

// The picture's transfer starts before its header is made, because the header describes what it found.
int CPictureDevice::ReadPixHeader(char* buffer, int length)
{
    // True once per file: Read never asks for zero bytes, so the first piece moves m_counter off
    // 0.
    if (m_counter == 0) {
        if (ReadDataStart() == -1) {
            SetError(true);
            return -1;
        }
        CreatePixHeader();
        if (m_pixHeaderLength == 0) {
            SetError(true);
            return -1;
        }
    }
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(length), m_pixHeaderLength - m_counter);
    std::memcpy(buffer, m_pixHeader.data() + m_counter, count);
    m_counter += static_cast<std::uint32_t>(count);
    if (m_counter == m_pixHeaderLength) {
        DeletePixHeader();
        m_state = kPictureData;
        m_counter = 0;
    }
    return static_cast<int>(count);
}

int CPictureDevice::ReadPictureData(char* buffer, int length)
{
    const int result = ReadData(buffer, length);
    if (result < 0) {
        SetError(true);
        // Returns 0 and leaves it to Read to turn the error flag into -1.
        return 0;
    }
    // A short result marks the end of the picture. If the picture ends exactly at the end of a
    // buffer, the next call gets 0 bytes and sets done then.
    if (result < length) {
        SetDone(true);
    }
    m_counter += static_cast<std::uint32_t>(result);
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Writing

int CPictureDevice::Write(const char* buffer, int length)
{
    if (GetMode() != kWriteMode || buffer == nullptr || length < 0) {
        return -1;
    }
    int taken = 0;
    while (taken < length && IsActive()) {
        int step = 0;
        switch (m_state) {
        case kFileHeader:
            step = WriteFileHeader(buffer + taken, length - taken);
            break;
        case kSeparatorState:
            step = WriteSeparator(length - taken);
            break;
        case kPixHeader:
            step = WritePixHeader(buffer + taken, length - taken);
            break;
        case kPictureData:
            step = WritePictureData(buffer + taken, length - taken);
            break;
        default:
            if (Debugs(kTraceStream)) {
                DebugPrint("CPictureDevice::Write() : state=%d ==> error\n", static_cast<int>(m_state));
            }
            return -1;
        }
        if (step < 0) {
            return -1;
        }
        taken += step;
    }
    // A count below length without an error means that the picture was complete and the bytes
    // after it were not taken.
    return HasError() ? -1 : taken;
}

// Only the start of the header is compared, so another version line is taken.
int CPictureDevice::WriteFileHeader(const char* data, int length)
{
    int taken = 0;
    while (taken < length && m_state == kFileHeader) {
        const char byte = data[taken++];
        // Beyond the compared start, bytes are passed over unchecked until the zero that ends the
        // header.
        if (m_counter < s_headerCharsToCompare && byte != s_fileHeader[m_counter]) {
            if (Debugs(kTraceStream)) {
                DebugPrint("ERROR : invalid file format !\n");
            }
            os::taskFailureTextSet("invalid file format");
            SetError(true);
            return -1;
        }
        ++m_counter;
        // m_counter already includes this byte, so the first place where a zero can end the header
        // is right after the compared characters.
        if (m_counter > s_headerCharsToCompare && byte == '\0') {
            m_state = kSeparatorState;
            m_counter = 0;
        }
    }
    return taken;
}

// Counts the separator bytes without looking at their values, which is why it takes no data
// pointer.
int CPictureDevice::WriteSeparator(int length)
{
    const auto count =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(length), kSeparatorBytes - m_counter);
    m_counter += count;
    if (m_counter == kSeparatorBytes) {
        m_state = kPixHeader;
        m_counter = 0;
    }
    return static_cast<int>(count);
}

int CPictureDevice::WritePixHeader(const char* data, int length)
{
    // Clears the line only at the start of the header; a line cut between two calls goes on in
    // m_line.
    if (m_counter == 0) {
        m_line.clear();
        m_line.reserve(kLineSize);
    }
    int taken = 0;
    while (taken < length && m_state == kPixHeader && IsActive()) {
        const char byte = data[taken++];
        ++m_counter;
        if (byte != '\n' && byte != '\0') {
            // Drops tabs and the '\r' of a line break but keeps spaces. The cast is needed because
            // isspace is undefined for negative char values.
            const bool otherSpace = std::isspace(static_cast<unsigned char>(byte)) != 0 && byte != ' ';
            // An overlong line is cut at kLineSize - 1 characters and its rest passed over; the
            // header is not refused for it.
            if (!otherSpace && m_line.size() < kLineSize - 1) {
                m_line.push_back(byte);
            }
            continue;
        }
        // The last line is parsed before the zero is acted on, so that its entry is known, or has
        // failed, before the header is loaded.
        ParsePixHeaderLine(m_line);
        m_line.clear();
        if (byte == '\0') {
            // A header that its last line has failed loads nothing.
            if (HasError()) {
                break;
            }
            LoadPixHeaderDown();
            m_state = kPictureData;
            m_counter = 0;
        }
    }
    return taken;
}

int CPictureDevice::WritePictureData(const char* data, int length)
{
    if (m_counter == 0) {
        if (WriteDataStart() == -1) {
            if (Debugs(kTraceStream)) {
                DebugPrint("CPictureDevice::Write() : WriteDataStart failed\n");
            }
            SetError(true);
            return -1;
        }
        if (Debugs(kTraceStream)) {
            DebugPrint("CPictureDevice::Write() : starting with pixel data\n");
        }
    }
    const int result = WriteData(data, length);
    if (result < 0) {
        SetError(true);
        return 0;
    }
    // The receiver took less than offered, which counts as having the whole picture.
    if (result < length) {
        SetDone(true);
    }
    // Counts at least 1 even when nothing was taken, so that a later call does not run
    // WriteDataStart again.
    m_counter += static_cast<std::uint32_t>(std::max(result, 1));
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// The text header

void CPictureDevice::ParsePixHeaderLine(std::string_view line)
{
    // Splits at the first '=', so a value may contain more of them. Lines without one, or with an
    // empty key or value, are ignored.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    const std::string key(line.substr(0, equals));
    const std::string value(line.substr(equals + 1));
    if (Debugs(kTraceStream)) {
        DebugPrint("PIXHEADER tag=<%s> value=<%s>\n", key.c_str(), value.c_str());
    }
    if (!key.empty() && !value.empty()) {
        // The result is not used, so an unknown key, such as the thumbnail line that
        // CreatePixHeader writes, does not fail the header.
        ParsePixHeaderLineEntry(key, value);
    }
}

bool CPictureDevice::CheckStandard(std::string_view value, bool plainFor525Enhanced)
{
    const std::string_view current = CurrentStandardName();
    // The exception works one way: a plain 525 picture passes on an enhanced 525 system, but an
    // enhanced picture on a plain system is refused.
    if (value == current || (plainFor525Enhanced && value == kPlain525 && current == kEnhanced525)) {
        return true;
    }
    SetError(true);
    // Copied into strings because a string_view need not end in the zero that %s relies on.
    os::printf("Invalid videostandard <%s> ! Current standard is <%s> !\n", std::string(value).c_str(),
               std::string(current).c_str());
    return false;
}

// The result tells whether the key is known, not whether its value is good: a wrong standard still
// returns true and is reported through the error flag.
bool CPictureDevice::ParsePixHeaderLineEntry(std::string_view key, std::string_view value)
{
    if (key == "numframes") {
        return true;
    }
    if (key == "standard") {
        CheckStandard(value, false);
        return true;
    }
    return false;
}

bool CPictureDevice::OnShowState()
{
    os::printf("*** PictureDevice ***\n");
    os::printf("parseState=%d\n", static_cast<int>(m_state));
    os::printf("*********************\n");
    return true;
}

}  // namespace mixer
