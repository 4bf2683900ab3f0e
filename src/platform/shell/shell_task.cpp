// The shell's task, and line editing with history and completion when a terminal is attached.

#include "platform/io/console.h"
#include "platform/io/console_device.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/task.h"
#include "platform/shell/shell.h"
#include "platform/shell/symbol_table.h"

#include <algorithm>
#include <cstdio>
#include <histedit.h>
#include <optional>

namespace os {
namespace {

// Below the work of each field, so that a long listing cannot make the picture stutter.
constexpr int kShellPriority = 50;
constexpr const char* kShellTaskName = "tShell";
constexpr int kHistoryLength = 500;

char prompt[] = "-> ";

// What all registered names that begin with `start` have in common.
std::optional<std::string> CommonBeginning(std::string_view start)
{
    std::optional<std::string> common;
    for (const shell::Registration& entry : shell::Registrations()) {
        const std::string_view name = entry.symbol->name;
        if (!name.starts_with(start)) {
            continue;
        }
        if (!common) {
            common = name;
        }
        common->erase(std::ranges::mismatch(*common, name).in1, common->end());
    }
    return common;
}

class LineEditor
{
public:
    LineEditor()
    {
        history(m_history, &m_event, H_SETSIZE, kHistoryLength);
        history(m_history, &m_event, H_SETUNIQUE, 1);
        history(m_history, &m_event, H_LOAD, m_historyFile.c_str());
        el_set(m_editor, EL_EDITOR, "emacs");
        el_set(
            m_editor, EL_PROMPT, +[](EditLine*) { return prompt; });
        el_set(m_editor, EL_HIST, history, m_history);
        el_set(m_editor, EL_GETCFN, &ReadCharacter);
        el_set(m_editor, EL_ADDFN, "complete", "Complete a name", &Complete);
        el_set(m_editor, EL_BIND, "^I", "complete", nullptr);
    }

    // Also puts the terminal back as it was, when the task is deleted in the middle of a line.
    ~LineEditor()
    {
        el_end(m_editor);
        history(m_history, &m_event, H_SAVE, m_historyFile.c_str());
        history_end(m_history);
    }

    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    bool ReadLine(std::string& line)
    {
        int count = 0;
        const char* text = el_gets(m_editor, &count);
        if (!text) {
            return false;
        }
        line = text;
        line.erase(line.find_last_not_of(" \r\n") + 1);
        if (!line.empty()) {
            history(m_history, &m_event, H_ENTER, line.c_str());
        }
        return true;
    }

private:
    // Waits as a task, where the library's own routine would stop the whole frame.
    static int ReadCharacter(EditLine*, wchar_t* character)
    {
        const int byte = getchar();
        *character = static_cast<wchar_t>(byte);
        return byte == EOF ? 0 : 1;
    }

    static unsigned char Complete(EditLine* editor, int)
    {
        const LineInfo* line = el_line(editor);
        const std::string start(line->buffer, line->cursor);
        const auto common = CommonBeginning(start);
        if (!common || common->size() == start.size()) {
            return CC_ERROR;
        }
        el_insertstr(editor, common->c_str() + start.size());
        return CC_REFRESH;
    }

    EditLine* m_editor = el_init("frame", stdin, stdout, stderr);
    History* m_history = history_init();
    HistEvent m_event{};
    std::string m_historyFile = rootPath("shell_history");
};

bool ReadPlainLine(std::string& line)
{
    print(prompt);
    return readLine(line);
}

void RunShell()
{
    std::optional<LineEditor> editor;
    if (consoleIsTerminal()) {
        editor.emplace();
    }

    std::string line;
    while (platformStopRequest() == StopRequest::None) {
        if (!(editor ? editor->ReadLine(line) : ReadPlainLine(line))) {
            puts("\nEnd of input: the shell has closed and the frame runs on.");
            return;
        }
        execute(line.c_str());
    }
}

}  // namespace

STATUS shellStart()
{
    return taskSpawn(kShellTaskName, kShellPriority, VX_FP_TASK, 0, RunShell) == ERROR ? ERROR : OK;
}

void shellStop()
{
    taskDelete(taskNameToId(kShellTaskName));
}

}  // namespace os
