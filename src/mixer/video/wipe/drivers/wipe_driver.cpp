/*
 * Copies a matrix file into the board's RAM, or compares the two, one page at a time through a
 * page register and a window. Loading and verifying share one file reader and differ only in the
 * callback that receives each word. Constructing the driver for a bank's first wipe starts the
 * load and then sets the mode bit for newer boards.
 */
#include "mixer/video/wipe/drivers/wipe_driver.h"

#include "mixer/base/function_ref.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/registers/bank/log_wipe.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/video/wipe/object/wipe_keywords.h"
#include "platform/io/console.h"
#include "platform/io/stream.h"

namespace mixer {
namespace {

// The last index that leaves `newBoard` untouched: 49 does, 50 sets it.
constexpr int kLastOldBoardIndex = 49;

enum class Report
{
    OnConsole,
    AlsoInLog
};

using WordVisitor = FunctionRef<bool(std::uint32_t index, std::uint16_t word)>;

// The result is false in every case, so a caller can report and leave in one return statement.
bool Fail(Report report, const char* error, const char* action, const char* path)
{
    if (report == Report::AlsoInLog) {
        SYSTEM_ERROR("%s", error);
    }
    os::printf("ERROR *** : %s %s\n", action, path);
    return false;
}

// Selects each page of the file in turn and shows `visit` its words, until that says false.
bool VisitMatrixFile(const char* path, const BusRegister& page, Report report, WordVisitor visit)
{
    const os::UniqueFile file(os::fopen(path, "rb"));
    if (!file) {
        return Fail(report, "can not open file", "opening", path);
    }
    if (os::fseek(file.get(), 0, SEEK_SET) != 0) {
        return Fail(report, "Unable to seek file", "Unable to seek file", path);
    }
    std::array<std::uint16_t, TLogWipe::kMatrixPageWords> words{};
    // The end of file shows only after a read has run into it. A file of exactly two pages
    // therefore takes a third pass, which selects page 2 and visits no words.
    for (std::uint16_t block = 0; os::feof(file.get()) == 0; ++block) {
        const std::size_t count = os::fread(words.data(), sizeof words[0], words.size(), file.get());
        // A failed read need not set the end-of-file flag, so without this test the loop could go
        // on forever.
        if (os::ferror(file.get()) != 0) {
            return Fail(report, "can not read file", "reading", path);
        }
        // The index restarts at 0 for each block, so the page must be selected before its first
        // word is visited.
        page.Write(block);
        for (std::uint32_t index = 0; index < count; ++index) {
            if (!visit(index, words[index])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

CWipeDriver::CWipeDriver(_TCmdDestObj cdco, const _TWipe* state)
    : CVideoHardwareDriver(cdco), m_pWipeState(state),
      m_pLogWipe(CLogInOutMap::GetInstance()->GetNode<TLogWipe>(cdco))
{
    // `SetUpBoard` uses the register node without a test of its own, so the null check has to stay
    // here.
    if (cdco.co == BankCo::Wipe1 && m_pLogWipe != nullptr) {
        SetUpBoard();
    }
}

void CWipeDriver::SetUpBoard()
{
    // A failed load is reported but does not end the setup; the board's mode is still determined
    // below.
    if (!LoadMatrixRam(kMatrixFile, m_pLogWipe->rwMatrixRam, m_pLogWipe->rwMatrixPage)) {
        os::printf("Matrix RAM ME%i load error!\n", m_cmdDest.cd);
        SYSTEM_ERROR("Matrix RAM load error!\n");
    }
    const CMainframeHardware* const hardware = CMainframeHardware::FindInstance();
    if (hardware == nullptr) {
        SYSTEM_ERROR("can not access MF Hardware");
        return;
    }
    const CVideoBoardBase* const board =
        hardware->GetBoardFromBackplaneAddr(board_address::Bank(m_cmdDest.cd));
    if (board != nullptr && board->GetHardwareIndex() > kLastOldBoardIndex) {
        m_pLogWipe->rwMode->newBoard = 1;
    }
}

bool CWipeDriver::LoadMatrixRam(const char* path, const BusRegister& window, const BusRegister& page)
{
    return VisitMatrixFile(path, page, Report::AlsoInLog, [&](std::uint32_t index, std::uint16_t word) {
        window.WriteAt(index, word);
        return true;
    });
}

bool CWipeDriver::VerifyMatrixRam(const char* path, const BusRegister& window, const BusRegister& page)
{
    // The first differing word ends the comparison without a message. Verifying also moves the
    // page register.
    return VisitMatrixFile(path, page, Report::OnConsole, [&](std::uint32_t index, std::uint16_t word) {
        return window.ReadAt(index) == word;
    });
}

}  // namespace mixer
