// The application's log of failed assertions and system errors, on the RAM disk. Every report is written at
// once and the program goes on, so the code after a report must be safe. Any task may report, with or without
// the video-object lock. A full log becomes the backup, so there are never more than two files.
//
// A report that repeats the one before, word for word with its lines, is written twice and then counted: a
// flood of one report would otherwise push every other out of both files within a second. The count is an
// entry of its own, "last message repeated N times: " and the report on one line, written when a
// different report comes, when the log is shown or flushed, and while the run goes on (after 10 s, then after
// twice as long each time, at most an hour).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// Reports a false expression, lights the board's assertion bit and yields the expression's truth:
//     if (!ASSERT(pcInput != nullptr)) { return; }
#define ASSERT(expression) ASSERT_TEXT(expression, #expression)

// The same with a text of its own in the log.
#define ASSERT_TEXT(expression, text)                                                                        \
    ::mixer::CheckAssertion(static_cast<bool>(expression), __FILE__, __LINE__, __func__, text)

// For a branch that must not be reached, usually as ASSERT_FAILED("FALSE").
#define ASSERT_FAILED(text) ::mixer::CErrorBox::GetInstance()->Assert(__FILE__, __LINE__, __func__, text)

#define SYSTEM_ERROR(...)                                                                                    \
    ::mixer::CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, __func__, __VA_ARGS__)

// An indented line without a time stamp, usually the details of the report before it.
#define ERROR_LOG(...) ::mixer::CErrorBox::GetInstance()->WriteToLogFile(__VA_ARGS__)

namespace mixer {

class CErrorBox
{
public:
    // How much of a report appears on the console. Any other value acts as None.
    enum class TOutMode : std::int32_t
    {
        None = 0,
        Minimal = 1,
        Full = 2
    };

    static constexpr std::uint32_t kDefaultMaxSize = 5000;
    // The main log: the log and its backup hold the reports of a bad day, a few thousand of them.
    static constexpr std::uint32_t kMainLogMaxSize = 256 * 1024;
    static constexpr const char* kLogFileName = "/ramdisk/error.log";
    static constexpr const char* kBackupFileName = "/ramdisk/error.bak";

    // The main log. It is opened on first use and outlives the application's shutdown.
    static CErrorBox* GetInstance();
    static CErrorBox* FindInstance() { return m_pTheInstance; }
    static int DeleteInstance();

    CErrorBox(std::uint32_t maxSize, const char* logFileName, const char* backupFileName);
    ~CErrorBox();
    CErrorBox(const CErrorBox&) = delete;
    CErrorBox& operator=(const CErrorBox&) = delete;

    void Assert(const char* file, int line, const char* function, const char* expression);
    [[gnu::format(printf, 5, 6)]] void SystemError(const char* file, int line, const char* function,
                                                   const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void WriteToLogFile(const char* format, ...);

    // Bare text, at most 200 characters a call.
    [[gnu::format(printf, 2, 3)]] void Write(const char* format, ...);
    [[gnu::format(printf, 2, 0)]] void VWrite(const char* format, std::va_list arguments);

    // The new line and time stamp that begin an entry.
    void WriteTime();
    static std::string TimeStamp();

    // A stamped entry of indented text, like WriteTime and WriteToLogFile but in one piece.
    [[gnu::format(printf, 2, 3)]] void WriteEntry(const char* format, ...);

    // Both give 0, or -1 on failure.
    int OpenLogFile();
    int CreateNewLogFile();

    void ShowLogFile(bool backup);
    // Writes the count of the repeats that are not written yet.
    void Flush();
    int SetOutputMode(TOutMode mode);
    int GetFileDescriptor() const { return m_fd; }

    // Calls ErrorBoxBreak if a system error at this place is the one that the operator is waiting for.
    bool ArgumentFilter(const char* file, int line);

    // Shell commands, on the main log.
    static int ErrorBoxHelp();
    static int ShowErrorBox(int backup);
    static int ClearErrorBox();
    static int SetErrorBoxMode(int mode);
    static int ErrorBoxBreakSet(const char* file, int line);
    static int ErrorBoxBreakDelete();
    static int ErrorBoxBreak();

protected:
    // The log or its backup under a heading.
    void ShowContents(bool backup);

private:
    // What a piece of text is to the counting of repeats.
    enum class Piece : std::uint8_t
    {
        Raw,           // bare text: it ends any run of repeats
        Head,          // the start of a report, behind its stamp
        Continuation,  // a further line of the report before
    };

    void Take(Piece kind, const std::string& stamp, const std::string& body);
    void StartReport(const std::string& stamp, const std::string& head, const std::string& text);
    void SettleHeld();
    void WriteRepeats();
    void Store(const char* text, std::uint32_t length);
    void Store(const std::string& text) { Store(text.data(), static_cast<std::uint32_t>(text.size())); }
    [[gnu::format(printf, 5, 6)]] void WriteAfter(Piece kind, const std::string& stamp,
                                                  const std::string& prefix, const char* format, ...);
    [[gnu::format(printf, 5, 0)]] void VWriteAfter(Piece kind, const std::string& stamp,
                                                   const std::string& prefix, const char* format,
                                                   std::va_list arguments);
    [[gnu::format(printf, 1, 0)]] static void LeaveFailureText(const char* format, std::va_list arguments);
    [[gnu::format(printf, 2, 0)]] void Echo(const char* format, std::va_list arguments) const;

    static inline CErrorBox* m_pTheInstance = nullptr;

    std::uint32_t m_maxSize = 0;
    std::uint32_t m_size = 0;
    const char* m_logFileName = nullptr;
    const char* m_backupFileName = nullptr;
    int m_fd = -1;
    TOutMode m_outMode = TOutMode::None;
    // The task whose assertion or system error was the last entry; its further lines continue that entry.
    static constexpr int kNoReport = 0;
    int m_openReport = kNoReport;
    bool m_rotating = false;
    bool m_breakOn = false;
    std::string m_breakFile;  // empty matches every file
    int m_breakLine = 0;      // 0 matches every line

    // The report written last, without its stamp, and the one before it; how many in a row were alike.
    std::string m_report;
    std::string m_reportHead;
    std::string m_previous;
    int m_copies = 0;
    // A report held back while it may still be a repeat: its lines have matched so far.
    bool m_holding = false;
    std::string m_heldStamp;
    std::string m_heldHead;
    std::string m_held;
    std::uint32_t m_repeats = 0;  // not yet written
    std::int64_t m_repeatsWrittenAt = 0;
    std::int64_t m_repeatInterval = 0;
};

inline bool CheckAssertion(bool holds, const char* file, int line, const char* function, const char* text)
{
    if (!holds) [[unlikely]] {
        CErrorBox::GetInstance()->Assert(file, line, function, text);
    }
    return holds;
}

}  // namespace mixer
