#include "mixer/storage/files/firmware_directory.h"

#include <charconv>

#include "platform/io/console.h"
#include "platform/io/directory.h"

namespace mixer {
namespace {

constexpr std::size_t kPrefixLength = 2;

bool HasFirmwarePrefix(std::string_view name)
{
    return name.size() >= kPrefixLength && (name[0] == 'r' || name[0] == 'R') &&
           (name[1] == 'b' || name[1] == 'B');
}

// Takes the digits off the front of `text`. None, or too many, give 0.
int TakeNumber(std::string_view& text)
{
    const std::string_view digits = text.substr(0, text.find_first_not_of("0123456789"));
    text.remove_prefix(digits.size());
    int number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

}  // namespace

CFirmwareDirectory::CFirmwareDirectory(std::string name, std::string folder,
                                       std::function<LineRate()> currentLineRate)
    : m_name(std::move(name)), m_folder(std::move(folder)), m_currentLineRate(std::move(currentLineRate))
{
}

void CFirmwareDirectory::Scan()
{
    Clear();
    for (const std::string& fileName : os::listDirectory(m_folder.c_str())) {
        Insert(fileName);
    }
}

void CFirmwareDirectory::Insert(std::string_view fileName)
{
    if (!HasFirmwarePrefix(fileName)) {
        return;
    }
    std::string_view rest = fileName.substr(kPrefixLength);
    const int partNumber = TakeNumber(rest);
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || !SuitsLineRate(rest.front())) {
        return;
    }
    rest.remove_prefix(dot + 1);
    Insert(partNumber, TakeNumber(rest));
}

void CFirmwareDirectory::Insert(int partNumber, int version)
{
    m_versions[partNumber].insert(version);
}

bool CFirmwareDirectory::SuitsLineRate(char variant) const
{
    const LineRate rate = m_currentLineRate ? m_currentLineRate() : LineRate::Unknown;
    return !(variant == 's' && rate == LineRate::HD) && !(variant == 'h' && rate == LineRate::SD);
}

int CFirmwareDirectory::GetClosestVersion(int partNumber, int) const
{
    const auto part = m_versions.find(partNumber);
    return part != m_versions.end() ? *part->second.begin() : kNoVersion;
}

bool CFirmwareDirectory::OnShowState()
{
    os::printf("******* CFirmwareDirectory *******\n");
    os::printf("directory : \"%s\"\n", m_folder.c_str());
    for (const auto& [partNumber, versions] : m_versions) {
        os::printf("rb%-4.4d :", partNumber);
        for (const int version : versions) {
            os::printf(" .%-3.3d", version);
        }
        os::printf("\n");
    }
    os::printf("**********************************\n");
    return true;
}

}  // namespace mixer
