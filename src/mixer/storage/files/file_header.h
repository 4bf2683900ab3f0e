// The header that opens every exchanged file: four text lines that name hardware, file type, format and
// version and, in binary formats, a zero byte and a 32-bit object count. A file whose lines do not match is
// refused before any of its content is applied. The object devices and the memory files both use this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mixer/base/bytes.h"
#include "mixer/core/objects/object.h"

namespace mixer {

inline constexpr std::string_view kFrameHwVersion = "DEVICE:JX48";
inline constexpr std::string_view kQsdHwVersion = "QSD1";
inline constexpr std::string_view kFirstFileVersion = "VERSION: 1.0";
inline constexpr std::string_view kFormatAscii = "ASCII";
inline constexpr std::string_view kFormatBinObject = "BIN_OBJECT";
inline constexpr std::string_view kFormatBinByte = "BIN_BYTE";

inline constexpr std::size_t MAX_FILE_VERSIONS = 20;

// What the parser waits for.
enum EHeaderElement
{
    HW_VERSION,
    FILE_TYPE,
    FILE_FORMAT,
    FILE_VERSION,
    BINARY_MARK,
    OBJECT_COUNT,
    HEADER_DONE
};

enum class HeaderResult
{
    Rejected = -1,
    Incomplete = 0,
    Complete = 1
};

// The values of one header, and how far a received one has come.
struct TFileHeader
{
    // The two users differ in which version lines they look at, and in the line end of their messages.
    enum class User
    {
        Stream,  // checks the version of binary files only
        Device,  // checks the version of text files only
    };

    User user = User::Stream;
    int objNr = 0;
    std::string hwVersion;
    std::string fileType;
    std::string fileFormat;
    std::vector<std::string> fileVersion;  // the accepted versions, oldest first
    bool binary = false;

    EHeaderElement element = HW_VERSION;
    std::string collected;  // the line, or the bytes of the count, so far
    bool lineEnded = false;
    bool rejected = false;
    std::uint32_t receivedObjects = 0;
};

class CFileHeaderParser : public CObject
{
public:
    // Null when there are too many versions. The caller sets `binary`.
    std::unique_ptr<TFileHeader> CreateFileHeader(int objNr, std::string_view hwVersion,
                                                  std::string_view fileType, std::string_view fileFormat,
                                                  std::span<const std::string_view> versions);

    // The header's bytes, with the newest version.
    std::vector<std::uint8_t> GenerateHeader(const TFileHeader& header);

    // Takes the header's bytes off the front of `block`; what is left is content. Call it with one block
    // after the other while the result is Incomplete. This form accepts only the newest version.
    HeaderResult ParseFileHeader(TFileHeader& header, ByteSpan& block);

    // This form accepts any listed version. `versionIndex` is -1 except in the call that accepts that line.
    HeaderResult ParseFileHeader(TFileHeader& header, ByteSpan& block, int& versionIndex);

    // A value as a header keeps it: cut to 31 characters.
    static std::string TransmitString(std::string_view value);
    static void CStringToHeader(std::vector<std::uint8_t>& header, std::string_view value);

    // Letter case and trailing blanks do not count.
    static bool StringIsEqual(std::string_view received, std::string_view expected);

    const char* GetName() const override { return "FHPARSER"; }

private:
    HeaderResult Parse(TFileHeader& header, ByteSpan& block, int* versionIndex);
    void ParseLines(TFileHeader& header, ByteSpan& block, int* versionIndex);
    void ParseObjectCount(TFileHeader& header, ByteSpan& block);
    void AcceptLine(TFileHeader& header, int* versionIndex);
};

}  // namespace mixer
