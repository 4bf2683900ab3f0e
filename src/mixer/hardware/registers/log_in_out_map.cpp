/*
 * Gives access to the tree of register nodes under one TLogMixer and converts between board
 * addresses and locations in the register images. InitLogInOutMap must bind the nodes' pointers
 * before their defaults can be written; RebuildLogInOutMap later binds them again. The lookups
 * turn a command's cd and co, or a bank number, into a node or a window and answer null where
 * there is none, so callers have to test the result. The info getters either read the nodes or
 * copy a buffer held here.
 */
#include "mixer/hardware/registers/log_in_out_map.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/registers/log_mixer.h"
#include "mixer/hardware/registers/node_addresses.h"
#include "platform/io/console.h"
#include "platform/io/stream.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

using node_address::Element;

constexpr const char* kDefaultMapFile = "/appdisk/map.log";

std::uint8_t* MapFromAddress(std::uint32_t address, EMapIdx index)
{
    // The hardware object may not exist yet or any more, so it is looked up on each call and its
    // absence gives null.
    const CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    return hardware != nullptr ? hardware->GetMapFromPhysAddress(address, index) : nullptr;
}

std::uint8_t* MapFromBoardType(int type, int n, EMapIdx index)
{
    const CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    return hardware != nullptr ? hardware->GetMapFromBoardType(type, n, index) : nullptr;
}

SHELL_COMMAND_AS("MainframePrintLogInOutmap", &CLogInOutMap::MainframePrintLogInOutmap,
                 "[path]  write the whole register map into a file");
SHELL_COMMAND_AS("MainframeShowLogInOutmap", &CLogInOutMap::MainframeShowLogInOutmap,
                 "cd, co  print the registers of one object");

}  // namespace

int CLogInOutMapBase::GetBoardType(std::uint32_t backplaneAddress)
{
    const CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    // Without a hardware object the type is -1.
    return hardware != nullptr ? hardware->GetBoardType(backplaneAddress) : -1;
}

std::uint8_t* CLogInOutMapBase::GetOutmapFromPhysAddress(std::uint32_t address)
{
    return MapFromAddress(address, eOutmap0);
}

std::uint8_t* CLogInOutMapBase::GetInmapFromPhysAddress(std::uint32_t address)
{
    return MapFromAddress(address, eInmap0);
}

std::uint8_t* CLogInOutMapBase::GetOutmapFromBoardType(int type, int n)
{
    return MapFromBoardType(type, n, eOutmap0);
}

std::uint8_t* CLogInOutMapBase::GetInmapFromBoardType(int type, int n)
{
    return MapFromBoardType(type, n, eInmap0);
}

std::uint32_t CLogInOutMapBase::GetPhysAddressFromInOutmap(const std::uint8_t* location)
{
    const CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    // A result of 0 means that no address could be found, either because location is null or
    // because there is no hardware object.
    return hardware != nullptr && location != nullptr ? hardware->GetPhysAddressFromMap(location) : 0;
}

CLogInOutMap::CLogInOutMap() : m_ptLogMixer(std::make_unique<TLogMixer>())
{
    // This does not bind the registers; InitLogInOutMap does so through InitPointers.
    m_ptLogMixer->InitTree(nullptr, "logMixer");
}

// Defined here because the unique_ptr needs the complete TLogMixer type to delete it.
CLogInOutMap::~CLogInOutMap() = default;

void CLogInOutMap::InitLogInOutMap()
{
    // The order matters: the defaults go through the pointers that InitPointers sets.
    m_ptLogMixer->InitPointers(*this);
    m_ptLogMixer->SetToDefault();
}

void CLogInOutMap::RebuildLogInOutMap()
{
    // Held until the function returns, so the pointers change under the lock. Unlike
    // InitLogInOutMap, this does not apply the defaults again.
    const VideoLock lock;
    m_ptLogMixer->InitPointers(*this);
}

TLogInOutMap* CLogInOutMap::GetLogInOutMap(std::uint8_t cd, std::uint8_t co) const
{
    return GetLogInOutMap(_TCmdDestObj{cd, co});
}

TLogInOutMap* CLogInOutMap::GetLogInOutMap(const _TCmdDestObj& object) const
{
    // An unknown object is printed on the console, and the caller still receives null.
    TLogInOutMap* node = m_ptLogMixer->Find(object);
    if (node == nullptr) {
        os::printf("%s : cd=0x%-2.2x co=0x%-2.2x\n",
                   "TLogInOutMap *CLogInOutMap::GetLogInOutMap (unsigned char, unsigned char) const",
                   object.cd, object.co);
    }
    return node;
}

TLogMatte* CLogInOutMap::GetLogMatte(const _TCmdDestObj& object) const
{
    // Backgrounds count from 1 in co: co 1 is logBgd[0].
    return object.cd == node_address::kColorBackgrounds ? Element(m_ptLogMixer->logBgd, object.co - 1)
                                                        : nullptr;
}

TLogMeMatte* CLogInOutMap::GetLogMeMatte(const _TCmdDestObj& object, EMatteType type) const
{
    // For the mattes of a bank, cd is the bank index itself.
    TLogME* bank = Element(m_ptLogMixer->logME, object.cd);
    if (bank == nullptr) {
        return nullptr;
    }
    // The type matters only for keyers, where anything but KeyBorder selects the fill matte. The
    // transition and the bank background below ignore it.
    if (TLogKey* key = Element(bank->logKey, object.co - BankCo::Key1)) {
        return type == EMatteType::KeyBorder ? &key->borderMatte : &key->fillMatte;
    }
    if (object.co == BankCo::Transi) {
        // Of the transition's time slices, only the program slice hands out its wash matte here.
        return &bank->logTransi.timeslice[TLogTransi::kProgramSlice].washMatte;
    }
    if (object.co == node_address::kBankBackground) {
        return &bank->backgroundMatte;
    }
    // The border of a wipe is the transition's matte.
    ASSERT_TEXT(!node_address::IsComplexWipe(object.co), "false");
    // Any other co without a matte also ends here, but without the assertion.
    return nullptr;
}

TLogAKA* CLogInOutMap::GetLogAka(std::uint8_t bank, std::uint8_t key) const
{
    // The limit is the 4 mapped banks, not the 2 equipped ones, so banks 2 and 3 also yield a
    // node.
    return bank < kMappedBanks && key < kKeyersPerBank ? &m_ptLogMixer->logME[bank].logKey[key].aka : nullptr;
}

namespace {

// Bytes of each transform-engine window that the transform keyers and boards write.
constexpr int kTEFilterWindowBytes = 0x400;
constexpr int kTEOutputWindowBytes = 0x200;
// The sizes are in bytes while the windows are handed out as 16-bit words: 0x3600 bytes are 6912
// words.
constexpr int kTETransformWindowBytes = 0x3600;

// A bank without a board keeps its windows on the node's dummy word, behind which the transform keyers would
// write thousands of words: such a bank has no window. Callers ask again after a rebuild of the map.
std::int16_t* TEWindow(std::int16_t* start, int bytes)
{
    // The whole length is tested, not just the start, since the users write up to the end of the
    // window.
    const CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    return hardware != nullptr && start != nullptr && hardware->IsValidMapPtr(start, bytes) ? start : nullptr;
}

}  // namespace

std::int16_t* CLogInOutMap::GetLogTEFilterControl(std::uint8_t bank) const
{
    // The bank is checked first because it indexes logME directly; TEWindow then decides whether
    // the window lies in a register image.
    return bank < kMappedBanks
               ? TEWindow(m_ptLogMixer->logME[bank].logTE.filterControlStart, kTEFilterWindowBytes)
               : nullptr;
}

std::int16_t* CLogInOutMap::GetLogTEOutputRecursive(std::uint8_t bank) const
{
    return bank < kMappedBanks
               ? TEWindow(m_ptLogMixer->logME[bank].logTE.outputRecursiveStart, kTEOutputWindowBytes)
               : nullptr;
}

std::int16_t* CLogInOutMap::GetLogTETransformEngine(std::uint8_t bank) const
{
    return bank < kMappedBanks
               ? TEWindow(m_ptLogMixer->logME[bank].logTE.transformEngineStart, kTETransformWindowBytes)
               : nullptr;
}

TLogVideoChange* CLogInOutMap::GetLogVideoChangeMap() const
{
    return &m_ptLogMixer->logVideoChange;
}

TLogHotlink* CLogInOutMap::GetLogHotlink() const
{
    return &m_ptLogMixer->logHotlink;
}

bool CLogInOutMap::GetAsyncInfo(TAsyncInfo& info, bool fromBuffer)
{
    // The buffer replaces all of info, including the CRC counts, which the direct path below
    // cannot supply.
    if (fromBuffer) {
        info = m_asyncInfoBuffer;
        return true;
    }

    for (int bus = 0; bus < info.GetNumBusses(); ++bus) {
        info[bus] = m_ptLogMixer->logAsync.Faults(bus);
        // Set to 0 so that a reused info does not keep counts from an earlier call.
        info.CrcErrorLineCount(bus) = 0;
    }

    const TLogGenlock& genlock = m_ptLogMixer->logGenlock;
    // Both positions are read once into locals, so the trace prints the same values that go into
    // info.
    const std::uint16_t horizontal = genlock.aux1TimingH->position;
    const std::uint16_t vertical = genlock.aux1TimingFV->position;
    info.AuxTimingH() = static_cast<std::int16_t>(horizontal);
    info.AuxTimingFV() = static_cast<std::int16_t>(vertical);
    if (Traces(1)) {
        DebugPrint("gl.auxTimingH=%d gl.auxTimingV=%d   ai.auxTimingH=%d ai.auxTimingV=%d @h=0x%-8.8x "
                   "@fv=0x%-8.8x\n",
                   horizontal, vertical, info.AuxTimingH(), info.AuxTimingFV(),
                   BoardAddressOf(genlock.aux1TimingH), BoardAddressOf(genlock.aux1TimingFV));
    }
    return true;
}

bool CLogInOutMap::GetSignatureInfo(TSignatureInfo& info, bool fromBuffer)
{
    if (fromBuffer) {
        info = m_signatureInfoBuffer;
        return true;
    }
    int bus = 0;
    // Writes one entry for each aux signature and leaves any further entries of info as they were,
    // whereas the buffer path replaces them all. An index above 39 would land in the spare entry.
    for (const std::uint16_t* signature : m_ptLogMixer->logSignature.aux) {
        info[bus++] = *signature;
    }
    return true;
}

void CLogInOutMap::SetVideoStandard(EVideoStandard standard)
{
    m_ptLogMixer->logFpgaControl.SetStandard(static_cast<std::uint16_t>(standard));
}

void CLogInOutMap::ResetAndInitMainCrossbar()
{
    SYSTEM_ERROR("Do not call 'ResetAndInitMainCrossbar()' within application software!\n");
    m_ptLogMixer->logCrsbarInit.ExecuteMainCrossbarStartupReset();
}

void CLogInOutMap::EnableMainCrossbarBuses()
{
    m_ptLogMixer->logCrsbarInit.EnableMainCrossbarBuses();
}

bool CLogInOutMap::OnShowState()
{
    os::printf("*** CLogInOutMap ***\n");
    m_ptLogMixer->PrintOnConsole();
    os::printf("********************\n");
    return true;
}

void CLogInOutMap::MainframePrintLogInOutmap(const char* path)
{
    // A null path selects the default file. The file is opened before the text is built, so a path
    // that cannot be written ends the command early.
    const char* name = path != nullptr ? path : kDefaultMapFile;
    const os::UniqueFile file(os::fopen(name, "w"));
    if (!file) {
        os::printf("Error : Can't write file \"%s\" !\n", name);
        return;
    }
    const std::string text = GetInstance()->GetLogMixer()->StateText();
    std::fwrite(text.data(), 1, text.size(), file.get());
}

void CLogInOutMap::MainframeShowLogInOutmap(std::uint8_t cd, std::uint8_t co)
{
    // For an unknown object, GetLogInOutMap has already printed the cd and co when the usage text
    // follows.
    if (TLogInOutMap* node = GetInstance()->GetLogInOutMap(cd, co)) {
        node->PrintOnConsole();
    } else {
        os::printf("Error : unknown map !\n");
        os::printf("Usage is : MainframeShowLogInOutmap <cd>,<co>\n");
    }
}

}  // namespace mixer
