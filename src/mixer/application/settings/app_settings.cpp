// The settings object's keyword table, and what concerns its record as a whole.
#include "mixer/application/settings/app_settings.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

#include <string>

namespace mixer {
namespace {

// A bit in the debug mask: with it set, Init prints where the record lies and how large it is.
constexpr std::uint32_t kDebugSettings = 0x10;
constexpr std::uint16_t kDefaultVideoStoreKeyLevel = 400;

// In the second red word of the overall tally: the program output of the PP bank.
constexpr std::uint32_t kProgramOutputSeed = 0x00400000;

// kNoBank is the mark for "not coupled", so this has to run after an empty record has been copied
// in, which overwrites the mark. The two substitution flags of each bank are left alone.
void UncoupleBanks(TAppSet& record)
{
    for (TAppMeMisc& bank : record.meMisc) {
        bank.couple.meCoupleTo = kNoBank;
    }
}

// The part that a settings clear resets; a load brings these and a few more.
void CopyClearableSettings(const TAppSet& from, TAppSet& to)
{
    // The braced list deduces a single type, pointer to a std::uint8_t member, so a byte setting
    // can simply be added here. Wider fields and arrays don't fit the list and are assigned one by
    // one below.
    for (const auto setting :
         {&TAppSet::MerloMultiMixMode, &TAppSet::ColorLimitOn, &TAppSet::Format16To9, &TAppSet::AuxPvwMode,
          &TAppSet::VIntervalBlack, &TAppSet::ReplaceAsync, &TAppSet::GpiEnable, &TAppSet::EditEnable,
          &TAppSet::GpoEnable, &TAppSet::FieldDominance, &TAppSet::AuxPvwBus, &TAppSet::AuxEnable,
          &TAppSet::DskOptionEnable, &TAppSet::HalfMeCoupleMode, &TAppSet::HalfMeCoupledTo}) {
        to.*setting = from.*setting;
    }
    to.ColorLimit = from.ColorLimit;
    to.VIntervalBlackHD = from.VIntervalBlackHD;
    to.VideoStore_VKLevel = from.VideoStore_VKLevel;
    // Taken from an empty record, this brings kIdentityMap and not zeros: aux 1 maps to 1 and aux
    // 48 to 48, as the DVE's check asks.
    to.dve = from.dve;
    to.gpi = from.gpi;
    to.gpo = from.gpo;
    to.meMisc = from.meMisc;
    to.videoInput = from.videoInput;
    to.auxBus = from.auxBus;
    to.tally = from.tally;
}

// `format` must hold exactly one %s. The name passes through a std::string to get the terminating
// zero that %s needs; the temporary lives until printf has returned.
void PrintName(const char* format, std::span<const char> name)
{
    os::printf(format, std::string(TextOf(name)).c_str());
}

void PrintGlobalSettings(const TAppSet& s)
{
    os::printf("\n\nSETTINGS:\n");
    os::printf("GpiEnable=%d EditEnable=%d VtrEnable=%d GpoEnable=%d AuxEnable=%d\n", s.GpiEnable,
               s.EditEnable, s.VtrEnable, s.GpoEnable, s.AuxEnable);
    os::printf("ColorLimit=%d ColorLimitOn=%d FieldDominance=%d Format16To9=%d MerloMultiMixMode=%d\n",
               s.ColorLimit.Get(), s.ColorLimitOn, s.FieldDominance, s.Format16To9, s.MerloMultiMixMode);
    os::printf("AuxPvwBus=%d AuxPvwMode=%d ReplaceAsync=%d VIntervalBlack=%d VIntervalBlackHD=0x%x 0x%x\n",
               s.AuxPvwBus, s.AuxPvwMode, s.ReplaceAsync, s.VIntervalBlack, s.VIntervalBlackHD[0].Get(),
               s.VIntervalBlackHD[1].Get());
    os::printf(
        "KeyMemoryAutoSave=%d AkaAutoColor=%d AkaAlignMode=%d DskOptionEnable=%d VideoStore_VKLevel=%d\n",
        s.KeyMemoryAutoSave, s.AkaAutoColor, s.AkaAlignMode, s.DskOptionEnable, s.VideoStore_VKLevel.Get());
    os::printf("HalfMeCoupleMode=%d HalfMeCoupledTo=%d\n", s.HalfMeCoupleMode, s.HalfMeCoupledTo);
    // Both lines have the same wording, so the order tells them apart: the 4:3 crop comes first,
    // then 16:9.
    for (const TProductionCrop& crop : {s.ProductionCrop4To3, s.ProductionCrop16To9}) {
        os::printf("Crop left=%f right=%f top=%f bottom=%f\n", crop.Left.Get(), crop.Right.Get(),
                   crop.Top.Get(), crop.Bottom.Get());
    }
}

void PrintDve(int number, const TAppDve& dve)
{
    os::printf("\nDve%d:\n", number);
    for (const TAppDveEffect& effect : dve.effect) {
        // The pointer difference is the effect's index; 3, 7, 11 and so on end a row, so four
        // effects share one. The last of the 99 has index 98, and 98 % 4 is 2, so the final row
        // holds three and has no line break of its own. The next heading supplies it.
        os::printf("%-11s %3d %c%s", std::string(TextOf(effect.ident)).c_str(), effect.assign.Get(),
                   effect.reverse != 0 ? 'R' : ' ', (&effect - dve.effect.data()) % 4 == 3 ? "\n" : " | ");
    }
}

void PrintBank(int bank, const TAppMeMisc& misc)
{
    if (bank == Cd::PP) {
        os::printf("\nMiscPP:\n");
    } else {
        os::printf("\nMiscME%i:\n", bank);
    }
    os::printf("ReentryFeed=%d LookAheadPvw=%d OperationMode=%d KeyDrop=%d\n", misc.reEntryFeed,
               misc.lookAheadPreview, misc.operationMode, misc.keyDrop);
    os::printf("BlackPstAbort=%d TransitionAbort=%d FtbCancel=%d AutoTransitionAbort=%d\n",
               misc.blackPstAbort, misc.transitionAbort, misc.ftbCancel, misc.autoAbort);
    os::printf("MeCoupleTo=%d MeCoupleSubstPgmPst=%d MeCoupleSubstKey=%d\n", misc.couple.meCoupleTo,
               misc.couple.meCoupleSubstPgmPst, misc.couple.meCoupleSubstKey);
}

}  // namespace

// constinit has the table built at compile time, so it is ready before the constructor of any
// static object runs. The kind in the second column matters beyond the handler: DriveSettingsLoad
// sets no feedback bit for a keyword of kind None.
constinit const KeywordTable<CAppSettings> CAppSettings::kwFuncAppSet{
    {AppSettingsKeyword::Null, Setting::None, &CAppSettings::KwNull},
    {AppSettingsKeyword::ApplicationName, Setting::Application, &CAppSettings::KwApplicationName},
    {AppSettingsKeyword::StorageLocation, Setting::Application, &CAppSettings::KwStorageLocation},
    {AppSettingsKeyword::ReportSP, Setting::Application, &CAppSettings::KwReportSP},
    {AppSettingsKeyword::ServerSP, Setting::Application, &CAppSettings::KwServerSP},
    {AppSettingsKeyword::AllocateDevice, Setting::Application, &CAppSettings::KwAllocateDevice},
    {AppSettingsKeyword::GpiEnable, Setting::Operational, &CAppSettings::KwGpiEnable},
    {AppSettingsKeyword::EditEnable, Setting::Operational, &CAppSettings::KwEditEnable},
    {AppSettingsKeyword::VtrEnable, Setting::Operational, &CAppSettings::KwVtrEnable},
    {AppSettingsKeyword::GpoEnable, Setting::Operational, &CAppSettings::KwGpoEnable},
    {AppSettingsKeyword::AuxCPEnable, Setting::Operational, &CAppSettings::KwAuxCPEnable},
    {AppSettingsKeyword::MerloMultiMixMode, Setting::Application, &CAppSettings::KwMerloMultiMixMode},
    {AppSettingsKeyword::ColorLimit, Setting::Application, &CAppSettings::KwColorLimit},
    {AppSettingsKeyword::ColLimitOn, Setting::Application, &CAppSettings::KwColLimitOn},
    {AppSettingsKeyword::FieldDominance, Setting::Application, &CAppSettings::KwFieldDominance},
    {AppSettingsKeyword::Format16To9, Setting::Application, &CAppSettings::KwFormat16To9},
    {AppSettingsKeyword::AuxPvwBus, Setting::Application, &CAppSettings::KwAuxPvwBus},
    {AppSettingsKeyword::AuxPvwMode, Setting::Application, &CAppSettings::KwAuxPvwMode},
    {AppSettingsKeyword::VIntervalBlack, Setting::Application, &CAppSettings::KwVIntervalBlack},
    {AppSettingsKeyword::ReplaceAsync, Setting::Application, &CAppSettings::KwReplaceAsync},
    {AppSettingsKeyword::AkaColor, Setting::Application, &CAppSettings::KwAkaColor},
    {AppSettingsKeyword::AkaMode, Setting::Application, &CAppSettings::KwAkaMode},
    {AppSettingsKeyword::KeyMemoryAutoSave, Setting::Application, &CAppSettings::KwKeyMemoryAutoSave},
    {AppSettingsKeyword::VIntervalBlackHD, Setting::Application, &CAppSettings::KwVIntervalBlackHD},
    {AppSettingsKeyword::DskOptionEnable, Setting::Application, &CAppSettings::KwDskOptionEnable},
    {AppSettingsKeyword::HalfMeCoupleMode, Setting::Application, &CAppSettings::KwHalfMeCoupleMode},
    {AppSettingsKeyword::HalfMeCoupledTo, Setting::Application, &CAppSettings::KwHalfMeCoupledTo},
    {AppSettingsKeyword::ProductionCrop4To3Left, Setting::Application,
     &CAppSettings::KwProductionCrop4To3Left},
    {AppSettingsKeyword::ProductionCrop4To3Right, Setting::Application,
     &CAppSettings::KwProductionCrop4To3Right},
    {AppSettingsKeyword::ProductionCrop4To3Top, Setting::Application, &CAppSettings::KwProductionCrop4To3Top},
    {AppSettingsKeyword::ProductionCrop4To3Bottom, Setting::Application,
     &CAppSettings::KwProductionCrop4To3Bottom},
    {AppSettingsKeyword::ProductionCrop16To9Left, Setting::Application,
     &CAppSettings::KwProductionCrop16To9Left},
    {AppSettingsKeyword::ProductionCrop16To9Right, Setting::Application,
     &CAppSettings::KwProductionCrop16To9Right},
    {AppSettingsKeyword::ProductionCrop16To9Top, Setting::Application,
     &CAppSettings::KwProductionCrop16To9Top},
    {AppSettingsKeyword::ProductionCrop16To9Bottom, Setting::Application,
     &CAppSettings::KwProductionCrop16To9Bottom},
};

// Sets up the keywords alone. The record comes with Init, which has to succeed before messages can
// be handled.
CAppSettings::CAppSettings()
{
    UseKeywords(kwFuncAppSet);
}

bool CAppSettings::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    // Init writes nothing into the record itself. If the allocation fails, ptAppSet stays null,
    // and ParseMessage and OnShowState then turn back at once.
    ptAppSet = CApplicationState::GetInstance()->Allocate<TAppSet>(cdCo);
    if (ptAppSet == nullptr) {
        SYSTEM_ERROR("AppSettings allocation in NV-RAM failed!\n");
        os::printf("AppSettings allocation in NV-RAM failed!\n");
        return false;
    }
    if (Debugs(kDebugSettings)) {
        os::printf("AppSettings allocated in NV-RAM,pos=%p size =0x%x!\n", static_cast<void*>(ptAppSet),
                   GetSettingsSize());
    }
    return true;
}

// The event carries the application's number and a pointer to the live record, not a copy, so a
// receiver reads the values as they stand at that moment.
void CAppSettings::Announce(SystemEvent event)
{
    Trigger(event, m_tCdCo.co, ptAppSet, kAllObjects);
}

// Reports by raising the events a change would raise, so that their receivers take up the settings
// again. An application that is not running stays quiet, and the result is 0 either way.
int CAppSettings::GetStatus()
{
    if (IsRunning()) {
        Announce(SystemEvent::AppSettingsChanged);
        Announce(SystemEvent::AllocationChanged);
    }
    return 0;
}

void CAppSettings::ParseMessage(CVideoObjectMsg& msg)
{
    if (!ASSERT(ptAppSet != nullptr)) {
        return;
    }
    RunHandler(msg);
    // The event goes out after RunHandler has given the lock back. One message raises one event:
    // ColorLimit gives ColorLimiterChanged, GpiEnable gives AppSettingsChanged. A read raises
    // none.
    if (msg.bfd.actuate && msg.argumentClass != AC_READ) {
        const bool limiter = msg.Is(AppSettingsKeyword::ColorLimit) || msg.Is(AppSettingsKeyword::ColLimitOn);
        Announce(limiter ? SystemEvent::ColorLimiterChanged : SystemEvent::AppSettingsChanged);
    }
}

void CAppSettings::RunHandler(CVideoObjectMsg& msg)
{
    // These two classes are refused before the lock is touched, so this return has nothing to give
    // back. A message that merely checks passes, whatever its class.
    if (msg.bfd.actuate && (msg.argumentClass == AC_RESERVED || msg.argumentClass == AC_ANSWER)) {
        SYSTEM_ERROR("CAppSettings::ParseMessage: illegal argument class 0x%02x\n", msg.argumentClass);
        return;
    }
    // The lock does not exist yet while start-up checks the settings.
    const bool lockable = semMAppModify != nullptr;
    // NO_WAIT keeps the calling task from blocking while another holds the lock. The sender gets
    // MSG_NOT_DONE instead, and no handler has run.
    if (lockable && os::semTake(semMAppModify, os::NO_WAIT) != os::OK) {
        msg.result = MSG_NOT_DONE;
        return;
    }
    // The class name is needed: a plain ParseMessage would find this class's own, which calls
    // RunHandler again without end.
    CVideoObject::ParseMessage(msg);
    // Tests the answer from before the take, not the semaphore again: a lock created in the
    // meantime must not be given without having been taken.
    if (lockable) {
        os::semGive(semMAppModify);
    }
}

void CAppSettings::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("CAppSettings::ParseMessage: Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n",
                 GetName(), m_tCdCo.cd, m_tCdCo.co, msg.keyword);
}

// Changes no setting. Actuating marks everything for feedback, and a check answers CHK_NONE; a
// message with both bits set gets both.
void CAppSettings::KwNull(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate) {
        SetAllFeedbackBits();
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

// Works on whatever record it is given and tells nobody: feedback bits and events are up to the
// caller. All and Identity empty the name, which also marks the application as not running.
void CAppSettings::ClearAppSettings(TAppSet& record, EClearSettings what)
{
    // The record takes 19222 bytes; static keeps it off the stack of the calling task.
    static constexpr TAppSet kEmpty;
    switch (what) {
    case EClearSettings::All:
        record = kEmpty;
        UncoupleBanks(record);
        break;
    case EClearSettings::Identity:
        SetText(record.Name, "");
        SetText(record.StorageLocation, "");
        record.ServerIp = 0;
        record.ReportIp = 0;
        break;
    case EClearSettings::Panels:
        record.aPanel = {};
        break;
    case EClearSettings::Settings:
        // The copy must come first, since it overwrites the values set after it. VtrEnable,
        // KeyMemoryAutoSave, the two Aka settings and the production crops are not part of it and
        // survive this clear.
        CopyClearableSettings(kEmpty, record);
        UncoupleBanks(record);
        record.HalfMeCoupledTo = kNoBank;
        record.VideoStore_VKLevel = kDefaultVideoStoreKeyLevel;
        // Each colour has two words, red at 0 and 1, green at 2 and 3, yellow at 4 and 5, so index
        // 1 is the second red word. The copy above has just replaced the whole tally table.
        record.tally[0][1] = kProgramOutputSeed;
        break;
    }
}

// Clears the identity and the panels along with the settings, and raises no event itself.
void CAppSettings::ClearSettings()
{
    ClearAppSettings(*ptAppSet, EClearSettings::All);
    SetAllFeedbackBits();
}

// Fills the live record field by field, because other objects work in its blocks and its address
// must not change. The name, storage location, server addresses and panels stay as they are and
// are not taken from `loaded`.
void CAppSettings::DriveSettingsLoad(const TAppSet& loaded)
{
    CopyClearableSettings(loaded, *ptAppSet);
    ptAppSet->VtrEnable = loaded.VtrEnable;
    ptAppSet->KeyMemoryAutoSave = loaded.KeyMemoryAutoSave;
    ptAppSet->AkaAutoColor = loaded.AkaAutoColor;
    ptAppSet->AkaAlignMode = loaded.AkaAlignMode;
    ptAppSet->ProductionCrop4To3 = loaded.ProductionCrop4To3;
    ptAppSet->ProductionCrop16To9 = loaded.ProductionCrop16To9;
    // Goes by keyword number up to and including m_lastKeyword, passing over numbers of kind None.
    // A keyword numbered below GpiEnable gets no feedback bit here.
    for (int keyword = Keyword(AppSettingsKeyword::GpiEnable); keyword <= m_lastKeyword; ++keyword) {
        if (KeywordType(keyword) != Setting::None) {
            SetFeedbackBit(keyword);
        }
    }
    // The range check runs on the values just copied, and the events follow it, so that receivers
    // read the record as the check has left it.
    CheckStateDataRange(Setting::Application);
    Announce(SystemEvent::AppSettingsChanged);
    Announce(SystemEvent::AllocationChanged);
}

// Returns false when there is no record to show. The outputs, video inputs, aux buses, DVx
// channels and tallies are not printed.
bool CAppSettings::OnShowState()
{
    if (ptAppSet == nullptr) {
        return false;
    }
    os::printf("%s", std::string(80, '-').c_str());
    os::printf("\n\nMODULE: APPSET CD=0x%x  CO=0x%x  ptAppSet=0x%p\n", m_tCdCo.cd, m_tCdCo.co,
               static_cast<void*>(ptAppSet));
    PrintName("\nAPP_NAME = %s\n", ptAppSet->Name);
    PrintName("STOR_LOC = %s\n", ptAppSet->StorageLocation);
    os::printf("SERVER_SP = 0x%08x\tREPORT_SP = 0x%08x\n", ptAppSet->ServerIp.Get(),
               ptAppSet->ReportIp.Get());
    os::printf("\nALLOCATED PANELS (IPs,Typ,UnitNo.[hex])");
    for (std::size_t i = 0; i < ptAppSet->aPanel.size(); ++i) {
        const TAppPanel& panel = ptAppSet->aPanel[i];
        // The line break comes before panels 0, 4, 8 and 12, which puts the 16 entries in four
        // rows.
        os::printf("%s%08x %02x %02x   ", i % 4 == 0 ? "\n" : "", panel.address.Get(), panel.deviceType,
                   panel.unitIndex);
    }
    PrintGlobalSettings(*ptAppSet);
    for (int dve = 0; dve < std::ssize(ptAppSet->dve); ++dve) {
        PrintDve(dve + 1, ptAppSet->dve[dve]);
    }
    // Banks are passed by plain index, unlike the DVEs and inputs, which are shown from 1, because
    // PrintBank compares the number with Cd::PP.
    for (int bank = 0; bank < std::ssize(ptAppSet->meMisc); ++bank) {
        PrintBank(bank, ptAppSet->meMisc[bank]);
    }
    for (int i = 0; i < std::ssize(ptAppSet->gpi); ++i) {
        const TAppGpi& gpi = ptAppSet->gpi[i];
        os::printf("\nGpi%d: \"%s\" function %d\n", i + 1, std::string(TextOf(gpi.name)).c_str(),
                   gpi.function.Get());
        PrintBuffer(gpi.command);
    }
    return true;
}

}  // namespace mixer
