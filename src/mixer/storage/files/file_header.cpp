#include "mixer/storage/files/file_header.h"

#include <algorithm>
#include <cctype>

#include "mixer/base/le.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"

namespace mixer {
namespace {

constexpr std::size_t kMaxValueLength = 31;
constexpr std::size_t kMaxReceivedLineLength = 30;
constexpr unsigned kDebugParser = 0x10;

// By the element that the line is for.
struct LineTexts
{
    const char* accepted;
    const char* rejected;
};

constexpr LineTexts kLineTexts[] = {
    {"      received HW-Version ok.\n", "received header HW-VERSION illegal"},
    {"      received FILE-TYPE ok.\n", "received header FILE-TYPE illegal"},
    {"      received FILE-FORMAT ok.\n", "   received header FILE-FORMAT illegal"},
    {"      received FILE-VERSION ok.\n", "received header FILE-VERSION illegal"},
};

void Reject(TFileHeader& header, const char* reason)
{
    SYSTEM_ERROR("%s%s", reason, header.user == TFileHeader::User::Stream ? "\r\n" : "");
    header.rejected = true;
}

bool IsLineEnd(std::uint8_t byte)
{
    return byte == '\r' || byte == '\n';
}

bool IsVisible(std::uint8_t byte)
{
    return byte > ' ' && byte <= '~';
}

void CollectLineByte(TFileHeader& header, std::uint8_t byte)
{
    const bool lineStarted = !header.collected.empty();
    if (IsVisible(byte) || (lineStarted && (byte == ' ' || byte == '\t'))) {
        header.collected += static_cast<char>(byte);
    } else if (lineStarted && IsLineEnd(byte)) {
        header.lineEnded = true;
    }
}

// Without `versionIndex` only the newest version will do.
bool VersionMatches(const TFileHeader& header, int* versionIndex)
{
    const bool checked = header.user == TFileHeader::User::Stream ? header.binary : !header.binary;
    if (!checked) {
        return true;
    }
    if (!ASSERT(!header.fileVersion.empty())) {
        return false;
    }
    if (versionIndex == nullptr) {
        return CFileHeaderParser::StringIsEqual(header.collected, header.fileVersion.back());
    }
    for (std::size_t index = header.fileVersion.size(); index-- > 0;) {
        if (CFileHeaderParser::StringIsEqual(header.collected, header.fileVersion[index])) {
            *versionIndex = static_cast<int>(index);
            return true;
        }
    }
    return false;
}

bool LineMatches(const TFileHeader& header, int* versionIndex)
{
    switch (header.element) {
    case HW_VERSION:
        return CFileHeaderParser::StringIsEqual(header.collected, header.hwVersion);
    case FILE_TYPE:
        return CFileHeaderParser::StringIsEqual(header.collected, header.fileType);
    case FILE_FORMAT:
        return CFileHeaderParser::StringIsEqual(header.collected, header.fileFormat);
    default:
        return VersionMatches(header, versionIndex);
    }
}

}  // namespace

std::unique_ptr<TFileHeader> CFileHeaderParser::CreateFileHeader(int objNr, std::string_view hwVersion,
                                                                 std::string_view fileType,
                                                                 std::string_view fileFormat,
                                                                 std::span<const std::string_view> versions)
{
    if (versions.size() > MAX_FILE_VERSIONS) {
        SYSTEM_ERROR("number of file versions illegal!");
        return nullptr;
    }
    auto header = std::make_unique<TFileHeader>();
    header->objNr = objNr;
    header->hwVersion = TransmitString(hwVersion);
    header->fileType = TransmitString(fileType);
    header->fileFormat = TransmitString(fileFormat);
    for (const std::string_view version : versions) {
        header->fileVersion.push_back(TransmitString(version));
    }
    return header;
}

std::vector<std::uint8_t> CFileHeaderParser::GenerateHeader(const TFileHeader& header)
{
    std::vector<std::uint8_t> bytes;
    CStringToHeader(bytes, header.hwVersion);
    CStringToHeader(bytes, header.fileType);
    CStringToHeader(bytes, header.fileFormat);
    if (ASSERT(!header.fileVersion.empty())) {
        CStringToHeader(bytes, header.fileVersion.back());
    }
    if (header.binary) {
        bytes.push_back(0);
        const Le<std::int32_t> count = header.objNr;
        std::ranges::copy(BytesOf(count), std::back_inserter(bytes));
    }
    return bytes;
}

HeaderResult CFileHeaderParser::ParseFileHeader(TFileHeader& header, ByteSpan& block)
{
    return Parse(header, block, nullptr);
}

HeaderResult CFileHeaderParser::ParseFileHeader(TFileHeader& header, ByteSpan& block, int& versionIndex)
{
    versionIndex = -1;
    return Parse(header, block, &versionIndex);
}

HeaderResult CFileHeaderParser::Parse(TFileHeader& header, ByteSpan& block, int* versionIndex)
{
    ParseLines(header, block, versionIndex);
    if (header.rejected) {
        return HeaderResult::Rejected;
    }
    if (header.binary) {
        ParseObjectCount(header, block);
    }
    const bool complete = header.binary ? header.element == HEADER_DONE : header.element > FILE_VERSION;
    return complete ? HeaderResult::Complete : HeaderResult::Incomplete;
}

// A line is judged when the first byte behind its line ends arrives; that byte belongs to what follows.
void CFileHeaderParser::ParseLines(TFileHeader& header, ByteSpan& block, int* versionIndex)
{
    while (!block.empty() && header.element <= FILE_VERSION && !header.rejected) {
        if (header.lineEnded && !IsLineEnd(block.front())) {
            AcceptLine(header, versionIndex);
            continue;
        }
        CollectLineByte(header, block.front());
        block = block.subspan(1);
        if (header.collected.size() > kMaxReceivedLineLength) {
            Reject(header, "Header identification name too long!");
        }
    }
}

void CFileHeaderParser::AcceptLine(TFileHeader& header, int* versionIndex)
{
    const LineTexts& texts = kLineTexts[header.element];
    if (!LineMatches(header, versionIndex)) {
        Reject(header, texts.rejected);
        return;
    }
    if (Debugs(kDebugParser)) {
        DebugPrint("%s", texts.accepted);
    }
    header.element = static_cast<EHeaderElement>(header.element + 1);
    header.collected.clear();
    header.lineEnded = false;
}

void CFileHeaderParser::ParseObjectCount(TFileHeader& header, ByteSpan& block)
{
    for (; !block.empty() && header.element == BINARY_MARK; block = block.subspan(1)) {
        if (block.front() == 0) {
            header.element = OBJECT_COUNT;
            if (Debugs(kDebugParser)) {
                DebugPrint("      Binary Header '0' found.\n");
            }
        }
    }
    for (; !block.empty() && header.element == OBJECT_COUNT; block = block.subspan(1)) {
        header.receivedObjects |= std::uint32_t{block.front()} << (8 * header.collected.size());
        header.collected += static_cast<char>(block.front());
        if (header.collected.size() == sizeof header.receivedObjects) {
            header.element = HEADER_DONE;
            if (Debugs(kDebugParser)) {
                DebugPrint("      received objects = 0x%x\n", header.receivedObjects);
            }
        }
    }
}

std::string CFileHeaderParser::TransmitString(std::string_view value)
{
    return std::string(value.substr(0, kMaxValueLength));
}

void CFileHeaderParser::CStringToHeader(std::vector<std::uint8_t>& header, std::string_view value)
{
    std::ranges::copy(value, std::back_inserter(header));
    header.push_back('\r');
    header.push_back('\n');
}

bool CFileHeaderParser::StringIsEqual(std::string_view received, std::string_view expected)
{
    while (received.size() > 1 && (received.back() == ' ' || received.back() == '\t')) {
        received.remove_suffix(1);
    }
    return std::ranges::equal(received, expected, [](unsigned char a, unsigned char b) {
        return std::toupper(a) == std::toupper(b);
    });
}

}  // namespace mixer
