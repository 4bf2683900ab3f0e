// The module manager's listings. Each works on a copy, because a scan may run while it prints.
#include "framework/base/platform.h"
#include "framework/modules/mod_mgr_ic.h"

namespace rse {

namespace {

constexpr const char* kHeading = "\n **************** protocols ****************";

// Returns the answer as well as printing the message, so that a listing can stop before its
// heading. It is a template because the application and driver lists hold different entry types.
template <typename List>
bool ReportIfEmpty(const List& list)
{
    if (list.empty()) {
        os::printf("No Protocol is allocated\n");
    }
    return list.empty();
}

// The Show helpers start each line with a line feed and leave its end open. Whoever prints last
// for an entry must therefore close it, as the listings do with two line feeds.
void ShowActive(const sHeaderInfo& entry)
{
    os::printf("\n Protocol:                   %s", entry.active ? "active" : "inactive");
}

void ShowFileName(const sHeaderInfo& entry)
{
    os::printf("\n Filename:                   %s", entry.file.fileName.c_str());
}

void ShowNames(const sHeaderInfo& entry)
{
    os::printf("\n Protocol configuration Name:%s", entry.protocol.configName.c_str());
    os::printf("\n Protocol application Name:  %s", entry.protocol.protocolName.c_str());
    os::printf("\n Protocol appli Cep Name:    %s", entry.protocol.protocolCepName.c_str());
}

// Prints only what application and driver entries have in common in sHeaderInfo. The caller adds
// the line that is special to its kind of entry.
void ShowInFull(const sHeaderInfo& entry, int number)
{
    os::printf("\n Protocol Nr.%d\n", number);
    ShowActive(entry);
    ShowFileName(entry);
    os::printf("\n File copy on flash:         %s\n", entry.file.copyDate.c_str());
    ShowNames(entry);
    os::printf("\n Protocol version:           %s", entry.protocol.protocolVersion.c_str());
    os::printf("\n Protocol creation:          %s", entry.protocol.creationDate.c_str());
}

// The unary plus turns the lambda, which captures nothing, into a plain function pointer. The
// manager is fetched when the command runs, not when it is registered.
SHELL_COMMAND_AS(
    "ModMgrAppShow", +[] { CModMgrIc::GetInstance()->ShowApplications(); },
    "list the installed protocol plug-ins");
SHELL_COMMAND_AS(
    "ModMgrDrvShow", +[] { CModMgrIc::GetInstance()->ShowDrivers(); }, "list the installed driver modules");
SHELL_COMMAND_AS(
    "ModMgrShow", +[] { CModMgrIc::GetInstance()->ShowRelations(); },
    "list the plug-ins with the driver modules that they need");

}  // namespace

void CModMgr::ShowApplications() const
{
    if (ReportIfEmpty(m_applications)) {
        return;
    }
    // This is the address of the manager's own list, not of the copy that the loop walks through.
    os::printf("%s\n application protocol disk %p", kHeading, static_cast<const void*>(&m_applications));
    int number = 0;
    // The temporary copy lives until the loop ends, because the range-based for binds it to a
    // reference. The number is raised before use, so the first entry is Nr.1.
    for (const sApplicationProtocol& entry : std::list(m_applications)) {
        ShowInFull(entry, ++number);
        os::printf("\n Protocol driver Cep Name:   %s\n\n", entry.appliDrvCepPro.c_str());
    }
}

void CModMgr::ShowDrivers() const
{
    if (ReportIfEmpty(m_drivers)) {
        return;
    }
    os::printf("%s\n driver protocol", kHeading);
    int number = 0;
    for (const sDriverProtocol& entry : std::list(m_drivers)) {
        ShowInFull(entry, ++number);
        os::printf("\n Protocol relation:          %d\n\n", entry.relationCount);
    }
}

void CModMgr::ShowRelations()
{
    if (ReportIfEmpty(m_applications)) {
        return;
    }
    os::printf("\n **************** protocols ***************************************");
    os::printf("\n complete protocol visualisation (also the relationships");
    int number = 0;
    for (const sApplicationProtocol& entry : std::list(m_applications)) {
        os::printf("\n ---------------- protocols ----Nr.%d --------------------------", ++number);
        ShowActive(entry);
        ShowFileName(entry);
        ShowNames(entry);
        os::printf("\n ---------------- corresponding driver protocol ----------------");
        // An application names its driver module by end point in appliDrvCepPro. If the search
        // finds no driver entry under that name, the application is still listed, with a note in
        // place of the driver's lines.
        if (const sDriverProtocol* found = SearchForDrvProCep(entry.appliDrvCepPro)) {
            // Copied at once, so that the lines below print from this copy and not through the
            // pointer that the search returned.
            const sDriverProtocol driver = *found;
            ShowFileName(driver);
            ShowNames(driver);
        } else {
            os::printf("\n No relationships");
        }
        os::printf("\n\n");
    }
}

}  // namespace rse
