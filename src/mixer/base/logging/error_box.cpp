#include "mixer/base/logging/error_box.h"

#include "mixer/base/logging/net_log.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <strings.h>
#include <utility>

// An entry is written under the task lock, so that entries of two tasks never mix. A mutex would not do: the
// self check must be able to report a task that was suspended in the middle of its own report.

namespace mixer {
namespace {

constexpr int kMaxTextLength = 200;
constexpr std::size_t kMaxBreakFileLength = 40;

// A report is written this often in a row before its repeats are counted instead.
constexpr int kWrittenCopies = 2;
constexpr std::int64_t kFirstRepeatSeconds = 10;
constexpr std::int64_t kLongestRepeatSeconds = 3600;

const char* BaseName(const char* path)
{
    const std::size_t separator = std::string_view(path).find_last_of("/\\");
    return separator == std::string_view::npos ? path : path + separator + 1;
}

void PrintRule()
{
    os::printf("%s\n", std::string(79, '-').c_str());
}

}  // namespace

CErrorBox* CErrorBox::GetInstance()
{
    if (m_pTheInstance == nullptr) {
        const os::TaskLockGuard lock;
        m_pTheInstance = new CErrorBox(kMainLogMaxSize, kLogFileName, kBackupFileName);
    }
    return m_pTheInstance;
}

int CErrorBox::DeleteInstance()
{
    delete std::exchange(m_pTheInstance, nullptr);
    return 0;
}

CErrorBox::CErrorBox(std::uint32_t maxSize, const char* logFileName, const char* backupFileName)
    : m_maxSize(maxSize), m_logFileName(logFileName), m_backupFileName(backupFileName)
{
    OpenLogFile();
}

CErrorBox::~CErrorBox()
{
    if (m_fd != os::ERROR) {
        os::close(m_fd);
    }
}

// A report is stored in one piece with its stamp, so that a new log never begins in the middle of it.
void CErrorBox::Assert(const char* file, int line, const char* function, const char* expression)
{
    const os::TaskLockGuard lock;
    WriteAfter(Piece::Head, TimeStamp(), {}, " Assert : %s:%i %s() \"%s\".", BaseName(file), line, function,
               expression);
    m_openReport = os::taskIdSelf();
    if (m_outMode == TOutMode::Minimal) {
        os::printf("@");
    } else if (m_outMode == TOutMode::Full) {
        os::printf("\nAssert : %s:%i %s() \"%s\".", file, line, function, expression);
    }
    os::sysErrorBitSet(os::kErrorBitAssertion, 1);
}

void CErrorBox::SystemError(const char* file, int line, const char* function, const char* format, ...)
{
    const os::TaskLockGuard lock;
    if (m_outMode == TOutMode::Full) {
        os::printf("\n SysError in %s line %i in %s():\n", BaseName(file), line, function);
    }

    std::va_list arguments;
    va_start(arguments, format);
    Echo(format, arguments);
    LeaveFailureText(format, arguments);
    VWriteAfter(Piece::Head, TimeStamp(),
                os::format(" SysError in %s line %i in %s():\n   ", BaseName(file), line, function), format,
                arguments);
    va_end(arguments);
    m_openReport = os::taskIdSelf();

    if (m_breakOn) {
        ArgumentFilter(BaseName(file), line);
    }
}

void CErrorBox::WriteToLogFile(const char* format, ...)
{
    const os::TaskLockGuard lock;
    std::va_list arguments;
    va_start(arguments, format);
    Echo(format, arguments);
    // Text that follows no assertion or system error of its own task is a report itself, with a line and a
    // stamp.
    const bool continues = m_openReport == os::taskIdSelf();
    VWriteAfter(continues ? Piece::Continuation : Piece::Head, continues ? std::string() : TimeStamp(),
                "    ", format, arguments);
    va_end(arguments);
}

void CErrorBox::WriteEntry(const char* format, ...)
{
    const os::TaskLockGuard lock;
    std::va_list arguments;
    va_start(arguments, format);
    Echo(format, arguments);
    VWriteAfter(Piece::Head, TimeStamp(), "    ", format, arguments);
    va_end(arguments);
    m_openReport = kNoReport;
}

// The task's caller may pass the reason on, as the file server does to a client whose file is refused.
void CErrorBox::LeaveFailureText(const char* format, std::va_list arguments)
{
    std::array<char, kMaxTextLength + 1> text{};
    std::va_list copy;
    va_copy(copy, arguments);
    std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    os::taskFailureTextSet(text.data());
}

void CErrorBox::Echo(const char* format, std::va_list arguments) const
{
    if (m_outMode == TOutMode::Minimal) {
        os::printf("@");
    } else if (m_outMode == TOutMode::Full) {
        std::va_list copy;
        va_copy(copy, arguments);
        os::vprintf(format, copy);
        va_end(copy);
    }
}

void CErrorBox::Write(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    VWrite(format, arguments);
    va_end(arguments);
}

void CErrorBox::WriteAfter(Piece kind, const std::string& stamp, const std::string& prefix,
                           const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    VWriteAfter(kind, stamp, prefix, format, arguments);
    va_end(arguments);
}

void CErrorBox::VWrite(const char* format, std::va_list arguments)
{
    VWriteAfter(Piece::Raw, {}, {}, format, arguments);
}

// The text is cut, the prefix is not.
void CErrorBox::VWriteAfter(Piece kind, const std::string& stamp, const std::string& prefix,
                            const char* format, std::va_list arguments)
{
    std::array<char, kMaxTextLength + 1> text{};
    const int length = std::vsnprintf(text.data(), text.size(), format, arguments);
    const std::string body = prefix + std::string(text.data(), std::clamp(length, 0, kMaxTextLength));

    const os::TaskLockGuard lock;
    Take(kind, stamp, body);
    if (length > kMaxTextLength) {
        SystemError(__FILE__, __LINE__, __func__, "buffer overflow");
        WriteToLogFile("used buffer = %i\n", length);
    }
}

// Repeats are compared without their stamps. A report that begins like the last one is held back until it
// is told apart: by a line that the last one lacks, or at the next report, by lines that it lacks.
void CErrorBox::Take(Piece kind, const std::string& stamp, const std::string& body)
{
    if (kind == Piece::Continuation && m_holding) {
        m_held += body;
        if (!m_report.starts_with(m_held)) {
            m_holding = false;
            WriteRepeats();
            StartReport(m_heldStamp, m_heldHead, m_held);
        }
        return;
    }
    SettleHeld();
    if (kind == Piece::Head && body == m_reportHead && !m_report.empty()) {
        const int copies = m_report == m_previous ? m_copies + 1 : 1;
        if (copies >= kWrittenCopies) {
            m_holding = true;
            m_heldStamp = stamp;
            m_heldHead = body;
            m_held = body;
            return;
        }
    }
    WriteRepeats();
    if (kind == Piece::Head) {
        StartReport(stamp, body, body);
        return;
    }
    Store(stamp + body);
    if (kind == Piece::Continuation) {
        m_report += body;
    } else {
        m_report.clear();
        m_reportHead.clear();
        m_previous.clear();
    }
}

// `text` is the head and the lines of the report that have come with it.
void CErrorBox::StartReport(const std::string& stamp, const std::string& head, const std::string& text)
{
    m_copies = m_report == m_previous ? m_copies + 1 : 1;
    m_previous = std::exchange(m_report, text);
    m_reportHead = head;
    Store(stamp + text);
    m_repeatsWrittenAt = os::time();
    m_repeatInterval = kFirstRepeatSeconds;
}

void CErrorBox::SettleHeld()
{
    if (!std::exchange(m_holding, false)) {
        return;
    }
    if (m_held != m_report) {
        WriteRepeats();
        StartReport(m_heldStamp, m_heldHead, m_held);
        return;
    }
    ++m_repeats;
    const std::int64_t now = os::time();
    if (now - m_repeatsWrittenAt >= m_repeatInterval) {
        WriteRepeats();
        m_repeatsWrittenAt = now;
        m_repeatInterval = std::min(2 * m_repeatInterval, kLongestRepeatSeconds);
    }
}

// The count is an entry of its own, which repeats the report it counts: it may be all that a reader of a
// new log sees of it.
void CErrorBox::WriteRepeats()
{
    if (m_repeats == 0) {
        return;
    }
    // The report with its lines, on one line.
    std::string text;
    for (const char c : m_report) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!blank) {
            text += c;
        } else if (!text.empty() && text.back() != ' ') {
            text += ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    const std::string line =
        os::format("%s    last message repeated %u times: %s", TimeStamp().c_str(), m_repeats, text.c_str());
    m_repeats = 0;
    Store(line);
}

// Writes what is held back now: a reader of the log wants to see the count of a run that goes on.
void CErrorBox::Flush()
{
    const os::TaskLockGuard lock;
    SettleHeld();
    WriteRepeats();
}

void CErrorBox::Store(const char* text, std::uint32_t length)
{
    // The first entry of a new log comes through here too, and must not start yet another one.
    if (m_size + length > m_maxSize && !m_rotating) {
        m_rotating = true;
        CreateNewLogFile();
        m_rotating = false;
    }
    m_size += length;

    if (m_fd == os::ERROR) {
        os::printf("(CErrorBox error) %s", text);
        return;
    }
    os::write(m_fd, text, length);
    if (CNetLog::IsActive()) {
        CNetLog::WriteString(text);
    }
    if (os::ioctl(m_fd, os::FIOFLUSH) == os::ERROR) {
        os::printf("CErrorBox::WriteToLogFile => ioctl ERROR\n");
    }
}

std::string CErrorBox::TimeStamp()
{
    const std::time_t seconds = os::time();
    std::tm now{};
    os::localtime_r(&seconds, &now);
    return os::format("\n%02i-%02i-%04i  %02i:%02i:%02i", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900,
                      now.tm_hour, now.tm_min, now.tm_sec);
}

void CErrorBox::WriteTime()
{
    Write("%s", TimeStamp().c_str());
}

int CErrorBox::OpenLogFile()
{
    const os::TaskLockGuard lock;
    m_size = 0;
    m_fd = os::open(m_logFileName, O_RDWR);
    if (m_fd == os::ERROR) {
        m_fd = os::creat(m_logFileName, O_RDWR);
        if (m_fd == os::ERROR) {
            os::printf("CErrorBox::OpenLogFile => Can not create logfile!!\n");
            return os::ERROR;
        }
        Store(TimeStamp() + " created.\n");
    }

    const int end = os::lseek(m_fd, 0, SEEK_END);
    if (end == os::ERROR) {
        os::printf("%s: lseek error.\n", "int CErrorBox::OpenLogFile ()");
        return os::ERROR;
    }
    m_size = end;
    return os::OK;
}

int CErrorBox::CreateNewLogFile()
{
    const os::TaskLockGuard lock;
    if (m_fd != os::ERROR) {
        os::remove(m_backupFileName);
        if (os::close(m_fd) == os::ERROR) {
            os::printf("CErrorBox::CreateNewLogFile -> close error\n");
            return os::ERROR;
        }
        if (os::rename(m_logFileName, m_backupFileName) == os::ERROR) {
            os::printf("CErrorBox::CreateNewLogFile -> Can not rename old logfile!!\n");
        }
    }
    return OpenLogFile();
}

void CErrorBox::ShowLogFile(bool backup)
{
    // What the operator has just seen should not vanish into the backup with the next report.
    m_size = 0;

    const std::string contents = os::readFile(backup ? m_backupFileName : m_logFileName).value_or("");
    // Each line whole, however long: the count of a run of long reports is one line.
    for (std::string_view rest = contents; !rest.empty();) {
        const std::size_t length = std::min(rest.find('\n'), rest.size());
        if (length > 0) {
            os::print(rest.substr(0, length));
            os::print("\n");
        }
        rest.remove_prefix(std::max<std::size_t>(length, 1));
    }
}

void CErrorBox::ShowContents(bool backup)
{
    Flush();
    PrintRule();
    os::printf("                        ErrorBox Contents \n");
    PrintRule();
    if (m_breakOn) {
        os::printf("break enabled: file=%s  line=%i\n", m_breakFile.c_str(), m_breakLine);
    }
    ShowLogFile(backup);
    PrintRule();
}

int CErrorBox::SetOutputMode(TOutMode mode)
{
    m_outMode = mode;
    return 0;
}

bool CErrorBox::ArgumentFilter(const char* file, int line)
{
    if (!ASSERT(m_breakOn) || !ASSERT(file)) {
        return false;
    }
    const std::size_t common = std::min(std::strlen(file), m_breakFile.size());
    if (strncasecmp(file, m_breakFile.c_str(), common) != 0 || (m_breakLine != 0 && m_breakLine != line)) {
        return false;
    }
    ErrorBoxBreak();
    return true;
}

int CErrorBox::ErrorBoxHelp()
{
    os::print("ShowErrorBox          zeigt den inhalt der error box\n"
              "ClearErrorBox         loescht die error box\n"
              "SetErrorBoxMode[n]    n=0: kein output\n"
              "                      n=1: minimal output (@)\n"
              "                      n=2: vollstaendiger output\n"
              "ErrorBoxBreakSet \"file\",line\n"
              "                      ruft ErrorBoxBreak() auf wenn bedingung erfuellt ist.\n"
              "                      file=: alle files\n"
              "                      line=0 : alle zeilen\n"
              "ErrorBoxBreakDelete   schaltet den break mode aus\n"
              "ErrorBoxBreak         hier kann der breakpoint gesetzt werden\n"
              "\n");
    return 0;
}
SHELL_COMMAND_AS("ErrorBoxHelp", &CErrorBox::ErrorBoxHelp, "list the commands of the error log");

int CErrorBox::ShowErrorBox(int backup)
{
    GetInstance()->ShowContents(backup != 0);
    return 0;
}
SHELL_COMMAND_AS("ShowErrorBox", &CErrorBox::ShowErrorBox, "[1]  print the error log, or its backup");

int CErrorBox::ClearErrorBox()
{
    GetInstance()->CreateNewLogFile();
    return 0;
}
SHELL_COMMAND_AS("ClearErrorBox", &CErrorBox::ClearErrorBox,
                 "make the error log the backup, start a new one");

int CErrorBox::SetErrorBoxMode(int mode)
{
    return GetInstance()->SetOutputMode(static_cast<TOutMode>(mode));
}
SHELL_COMMAND_AS("SetErrorBoxMode", &CErrorBox::SetErrorBoxMode, "n  echo reports: 0 no, 1 as @, 2 in full");

int CErrorBox::ErrorBoxBreakSet(const char* file, int line)
{
    CErrorBox& box = *GetInstance();
    box.m_breakOn = false;
    if (file == nullptr) {
        return 0;
    }
    if (std::strlen(file) > kMaxBreakFileLength) {
        os::printf("ERROR: filename too long\n");
        box.m_breakFile.clear();
        return -1;
    }
    box.m_breakOn = true;
    box.m_breakFile = file;
    box.m_breakLine = line;
    return 0;
}
SHELL_COMMAND_AS("ErrorBoxBreakSet", &CErrorBox::ErrorBoxBreakSet,
                 "\"file\", line  call ErrorBoxBreak on a system error there");

int CErrorBox::ErrorBoxBreakDelete()
{
    GetInstance()->m_breakOn = false;
    return 0;
}
SHELL_COMMAND_AS("ErrorBoxBreakDelete", &CErrorBox::ErrorBoxBreakDelete, "switch the break off");

[[gnu::noinline]] int CErrorBox::ErrorBoxBreak()
{
    os::printf("ErrorBoxBreak()\n");
    return 0;
}
SHELL_COMMAND_AS("ErrorBoxBreak", &CErrorBox::ErrorBoxBreak, "the place for a debugger's breakpoint");

namespace {

// Walks a variable argument list twice, as a report does for the file and for the console.
void PrintSums(int count, ...)
{
    for (int pass = 1; pass <= 2; ++pass) {
        std::va_list arguments;
        va_start(arguments, count);
        unsigned sum = 0;
        for (int i = 0; i < count; ++i) {
            sum += va_arg(arguments, int);
        }
        va_end(arguments);
        os::printf("sum%d : %d\n", pass, static_cast<int>(sum));
    }
}

void errortest(int count, int a, int b, int c, int d, int e, int f, int g, int h, int i)
{
    constexpr int kMaxTerms = 9;
    PrintSums(std::min(count, kMaxTerms), a, b, c, d, e, f, g, h, i);
}
SHELL_COMMAND(errortest, "n, ...  sum n numbers twice, to check the passing of variable arguments");

}  // namespace

}  // namespace mixer
