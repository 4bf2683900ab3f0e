/*
 * Writes an application as one text and takes such a text back line by line. For each section
 * header DetectSectionKey decides whether the lines go through the parser into m_content or are
 * gathered for the driver of another object. Close hands the gathered lines to those drivers.
 * Resources and settings then take effect through DriveResources and DriveSettings, either at once
 * in Close or, when the loader is at work, in the passes in which it calls Drive.
 */
#include "mixer/application/files/application_file_driver.h"

#include "mixer/application/control/app_control.h"
#include "mixer/application/loader/app_load.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/application/settings/input_table.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/files/file_header.h"
#include "mixer/storage/files/object_file.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

// Objects that take their section of the file in one slice of a load, about ten microseconds each.
constexpr int kSectionsPerSlice = 16;

const FileDriverRegistration kApplicationFiles{
    "APPLI_MF", [](const ObjectDeviceSpec&) { return std::make_shared<CApplicationFileDriver>(); }};

// Null means that the object has no section in the file. That includes a null object, for which
// dynamic_cast gives null too.
CBasicFileDriver* SectionDriverOf(CVideoObject* object)
{
    auto* source = dynamic_cast<AppDataSource*>(object);
    return source != nullptr ? source->CreateAppDataFD(kAppliFileName) : nullptr;
}

bool IsSectionHeader(std::string_view line)
{
    // Blanks and tabs may stand ahead of the bracket; a line of nothing else is no header.
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '[';
}

}  // namespace

// What a file leaves out gets the value that it has here: that of a cleared application, unless the next
// start would not keep it. Every start switches outside control on, and an aux bus's title area of nothing
// at all is no rectangle, so those come as the start leaves them and as the aux bus sets them by default.
CApplicationFileDriver::CApplicationFileDriver()
    : CApplicationTextFile("CApplicationFileDriver", kAppliFileName),
      CParser(AppFileSections(), AppFileKeys())
{
    TAppSet& settings = m_content.m_appSet;
    // Has to come first, as it would undo the exceptions set below.
    CAppSettings::ClearAppSettings(settings, CAppSettings::EClearSettings::Settings);
    settings.ProductionCrop4To3 = {-4, 4, 3, -3};
    settings.ProductionCrop16To9 = {-16, 16, 9, -9};
    for (const auto control : {&TAppSet::GpiEnable, &TAppSet::EditEnable, &TAppSet::VtrEnable,
                               &TAppSet::GpoEnable, &TAppSet::AuxEnable}) {
        settings.*control = 1;
    }
    // The inputs without a record of their own share one that no section names: it keeps a new
    // application's "no coupled key".
    settings.videoInput[kSpareInputIndex].keyCoupled = kNoCoupledKey;
    for (TAuxCrspApplication& aux : settings.auxBus) {
        aux.TitleLeft = aux.TitleBottom = static_cast<std::int16_t>(-TAuxCrspApplication::kDefaultTitleEdge);
        aux.TitleRight = aux.TitleTop = TAuxCrspApplication::kDefaultTitleEdge;
    }
}

// Opens the other driver in this driver's own mode and for the same application, so it serves both
// Render and the hand-over. Callers take anything but 0 as failure.
int CApplicationFileDriver::OpenExternal(CBasicFileDriver& driver)
{
    return driver.Open({m_fromLoader, m_mode, kFormatAscii, m_appNr});
}

std::string CApplicationFileDriver::Render()
{
    // Keeps a load from changing the application half way.
    const os::SemGuard applicationLock(semMAppModify);
    {
        // Held only while resources and settings are copied, so that the two fit together. The
        // text is then made from the copy.
        const VideoLock lock;
        m_content.resources.InitWithApplication(m_appNr);
        m_content.m_appSet = *m_pcAppSettings->GetSettingsBeginAddr();
    }
    if (TracesEntries()) {
        m_content.resources.Print();
    }
    std::string text = WriteAppFileSections(m_content) + "\r\n";
    for (CVideoObject* object : m_pcDataBase->VideoObjects()) {
        // Objects of the shared application appear in the file of each application.
        const bool belongs =
            object->GetApplication() == m_appNr || object->GetApplication() == kSharedApplication;
        if (CBasicFileDriver* driver = belongs ? SectionDriverOf(object) : nullptr) {
            text += RenderObjectSection(*driver);
        }
    }
    return text;
}

std::string CApplicationFileDriver::RenderObjectSection(CBasicFileDriver& driver)
{
    // Taken for each object anew, so that the lock is free between two sections.
    const VideoLock lock;
    if (OpenExternal(driver) != 0) {
        // An object whose driver does not open is left out, and the rest of the file is still
        // written.
        return {};
    }
    std::string text;
    std::array<std::uint8_t, 512> block{};
    for (int count = driver.Read(block); count > 0; count = driver.Read(block)) {
        text.append(block.begin(), block.begin() + count);
    }
    driver.Close(true, 0);
    return text + "\r\n";
}

void CApplicationFileDriver::TakeLine(const std::string& line)
{
    // A header goes to the parser even inside an object's section, since ParseLine is the way to
    // DetectSectionKey and so the only way out of that section.
    if (m_external == nullptr || IsSectionHeader(line)) {
        ParseLine(line);
    }
    // Tested again because the header may just have changed it. The header of an object's section
    // thus becomes the first of its gathered lines, and one of this driver's own sections is not
    // added to the object before it.
    if (m_external != nullptr) {
        m_external->lines += line;
    }
    if (TracesEntries()) {
        // Without a line end the position is npos, which becomes -1 as an int, and printf treats a
        // negative precision as none.
        os::printf("line=>>%.*s<<", static_cast<int>(line.find_first_of("\r\n")), line.c_str());
        os::printf(m_external != nullptr ? " parser = EXTERN\n" : " parser = applifd\n");
    }
}

void CApplicationFileDriver::DetectSectionKey(const char* name)
{
    if (TracesEntries()) {
        os::printf("Section key : %s\n", name);
    }
    // Cleared first, so that the lines of a section that nobody knows are not added to the object
    // before it.
    m_external = nullptr;
    // The driver's own sections win over an object of the same name.
    if (GetSectionKeyIndex(name) < 0) {
        SelectObjectSection(name);
    }
    // The base parser gets this driver's own names and the unknown ones, but not those of object
    // sections.
    if (m_external == nullptr) {
        CParser::DetectSectionKey(name);
    }
}

// A section that comes a second time adds to the first.
void CApplicationFileDriver::SelectObjectSection(const char* name)
{
    const auto& objects = m_pcDataBase->VideoObjects();
    const auto object = std::ranges::find(objects, std::string_view(name), &CVideoObject::GetName);
    CBasicFileDriver* const driver = object != objects.end() ? SectionDriverOf(*object) : nullptr;
    if (driver == nullptr) {
        return;
    }
    // Looked up by driver, so a repeated header finds the lines already gathered.
    auto section = std::ranges::find(m_sections, driver, &ObjectSection::driver);
    if (section == m_sections.end()) {
        section = m_sections.insert(section, {driver, name, {}});
    }
    // Points into m_sections, which may move its elements when it grows. That is harmless as only
    // this method inserts, and it sets the pointer anew right after.
    m_external = &*section;
}

void CApplicationFileDriver::HandOverObjectSections()
{
    for (auto& [driver, name, lines] : m_sections) {
        // A driver that does not open loses its lines, but the others still get theirs.
        if (const int result = OpenExternal(*driver); result != 0) {
            ERROR_LOG("Open for %s returned %d\n", name.c_str(), result);
            continue;
        }
        driver->Write({reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()});
        driver->Close(true, m_objNr);
        // Only drivers that took their lines are kept for DriveSettings.
        m_externals.push_back(driver);
    }
    m_sections.clear();
    // It pointed into the list just cleared.
    m_external = nullptr;
}

void CApplicationFileDriver::OnEntryInt(int section, int entry, int parameter, int value)
{
    // A plain key takes the path of the numbered ones with number 0, which FieldAt looks at only
    // for a key ending in '#'.
    OnEntryIntNumberedKey(section, 0, entry, parameter, value);
}

void CApplicationFileDriver::OnEntryString(int section, int entry, int parameter, const char* text)
{
    OnEntryStringNumberedKey(section, 0, entry, parameter, text);
}

void CApplicationFileDriver::OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter,
                                                   int value)
{
    if (TracesEntries()) {
        os::printf("%s.%s[%i] = %i\n", m_sectionKeyTab[section].name, m_entryKeyTab[entry].name, parameter,
                   value);
    }
    // AppFilePlace has the entry ahead of the key's number, the other way round from the
    // parameters here.
    if (const char* error = ReadAppFileNumber(m_content, {section, entry, keyNumber, parameter}, value)) {
        Error(error);
    }
}

void CApplicationFileDriver::OnEntryStringNumberedKey(int section, int keyNumber, int entry, int parameter,
                                                      const char* text)
{
    if (TracesEntries()) {
        os::printf("%s.%s[%i] = %s\n", m_sectionKeyTab[section].name, m_entryKeyTab[entry].name, parameter,
                   text);
    }
    ReadAppFileText(m_content, {section, entry, keyNumber, parameter}, text);
}

int CApplicationFileDriver::Close(bool fileOk, int objNr)
{
    if (CApplicationTextFile::Close(fileOk, objNr) != 0) {
        return -1;
    }
    // Write mode is the load, in which the text was written to this driver. After a read, or with
    // a bad file, there is nothing to apply.
    if (m_mode != FileMode::Write || !fileOk) {
        return 0;
    }
    // The loader closes its files while it holds the application lock.
    if (m_fromLoader) {
        // Only hands over the lines; resources and settings wait for the loader's calls of Drive.
        HandOverObjectSections();
        return 0;
    }
    const os::SemGuard applicationLock(semMAppModify);
    HandOverObjectSections();
    // Taken after semMAppModify, the same order as in Render. Two threads taking them in opposite
    // orders could block each other for good.
    const VideoLock lock;
    DriveResources();
    DriveSettings();
    return 0;
}

int CApplicationFileDriver::Drive(int callNr)
{
    if (Debugs(kDebugFile)) {
        os::printf("CApplicationFileDriver :: Drive()\n   callNr = %i\n", callNr);
    }
    // A file that did not come through whole changes nothing in either pass.
    if (!m_fileOk) {
        return -1;
    }
    // Other pass numbers do nothing and still count as success.
    if (callNr == CAppLoad::kResourcePass) {
        DriveResources();
    } else if (callNr == CAppLoad::kSettingsPass) {
        DriveSettings();
    }
    return 0;
}

int CApplicationFileDriver::DriveResources()
{
    os::printf("CApplicationFileDriver::DriveResources() : appNo=%d\n", m_appNr);
    auto* control = FindObject<CAppControl>(kAppControl);
    // Without the control object no resource can be allocated, and the settings are left to their
    // own step.
    if (control == nullptr) {
        return -1;
    }
    for (const _TCmdDestObj resource : m_content.resources.Entries()) {
        control->AllocateResource(resource, static_cast<std::uint8_t>(m_appNr), true);
    }
    return 0;
}

int CApplicationFileDriver::DriveSettings()
{
    m_pcAppSettings->DriveSettingsLoad(m_content.m_appSet);
    // The objects' sections go in slices of a load between fields.
    CFieldSlices slices(kSectionsPerSlice, this);
    // The list is filled by HandOverObjectSections, so Close has to come before this.
    for (CBasicFileDriver* driver : m_externals) {
        driver->Drive(CAppLoad::kSettingsPass);
        slices.Step();
    }
    return 0;
}

}  // namespace mixer
