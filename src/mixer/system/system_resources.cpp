// The flexible resources of the applications, and the section of the application file that carries them.

#include "mixer/base/logging/error_box.h"
#include "mixer/system/system.h"

namespace mixer {
namespace {

struct Family
{
    const char* key;  // the name in the file, before the number
    int first;        // the place of number 1 in the record
    int count;
};

// In the order of FlexibleResource. Each family has as many as the options could ever give this frame: two
// wipe generators and four keyers in each of four banks, a shadow and a mask store in each, six frame stores.
constexpr std::array<Family, 5> kFamilies{{
    {"FlexibleWipe", 0, 8},
    {"FlexibleChromaKey", 8, 16},
    {"FlexibleShadowStore", 24, 4},
    {"FlexibleMaskStore", 28, 4},
    {"FlexibleFrameStore", 32, 6},
}};

static_assert(kFamilies.back().first + kFamilies.back().count == TFlexibleResources::kCount);

// A key's number is the index of its family.
constexpr EntryKey kEntryKeys[] = {
    {CAppSettingsDriver::kSection, "FlexibleWipe#", 0, 1, EParameterType::Signed16Bit},
    {CAppSettingsDriver::kSection, "FlexibleChromaKey#", 1, 1, EParameterType::Signed16Bit},
    {CAppSettingsDriver::kSection, "FlexibleShadowStore#", 2, 1, EParameterType::Signed16Bit},
    {CAppSettingsDriver::kSection, "FlexibleMaskStore#", 3, 1, EParameterType::Signed16Bit},
    {CAppSettingsDriver::kSection, "FlexibleFrameStore#", 4, 1, EParameterType::Signed16Bit},
};

// The place in the record, or -1.
int PlaceOf(int family, int number)
{
    if (family < 0 || family >= std::ssize(kFamilies) || number < 1 || number > kFamilies[family].count) {
        return -1;
    }
    return kFamilies[family].first + number - 1;
}

bool IsApplication(int application)
{
    return application >= 0 && application < _TSystemApplications::kApplications;
}

}  // namespace

std::span<const EntryKey> CSystem::FlexibleResourceKeys()
{
    return kEntryKeys;
}

std::int16_t CSystem::GetFlexibleResource(int application, FlexibleResource kind, int number) const
{
    const int place = PlaceOf(static_cast<int>(kind), number);
    if (!IsApplication(application) || place < 0) {
        return 0;
    }
    return m_applications->application[application].value[place];
}

void CSystem::StopApplication(int application)
{
    if (IsApplication(application)) {
        m_applications->application[application] = {};
    }
}

int CSystem::Open(const FileOpenRequest& request)
{
    if (!IsApplication(request.appNr)) {
        ERROR_LOG("CSystem::Open: no flexible resources for application %d\n", request.appNr);
        return -1;
    }
    return CAppSettingsDriver::Open(request);
}

// The header, then one line for each resource, family by family.
int CSystem::GenerateLine(std::span<char> line)
{
    const int number = m_currentLine++;
    if (number == 0) {
        m_flexibleBuffer = m_applications->application[m_appNr];
        return PrintLine(line, "[%s]\r\n", GetName());
    }
    const int place = number - 1;
    if (place >= TFlexibleResources::kCount) {
        return CLineInterface::kNoMoreLines;
    }
    const auto family = std::ranges::find_if(
        kFamilies, [place](const Family& each) { return place < each.first + each.count; });
    return PrintLine(line, "%s%d = %d\r\n", family->key, place - family->first + 1,
                     static_cast<int>(m_flexibleBuffer.value[place]));
}

void CSystem::OnEntryIntNumberedKey(int, int keyNumber, int entry, int parameter, int value)
{
    const int place = PlaceOf(m_entryKeyTab[entry].number, keyNumber);
    if (place < 0) {
        Error("Error, no such flexible resource");
    } else if (parameter == 0) {
        m_flexibleBuffer.value[place] = static_cast<std::int16_t>(value);
    }
}

void CSystem::DriveMySettings(int appNr)
{
    if (IsApplication(appNr)) {
        m_applications->application[appNr] = m_flexibleBuffer;
    }
}

}  // namespace mixer
