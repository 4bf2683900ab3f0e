// Runs the shell's lines and scripts.

#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/scheduler.h"
#include "platform/shell/shell.h"
#include "platform/shell/statement.h"
#include "platform/shell/symbol_table.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <deque>
#include <sstream>

namespace os {
namespace shell {
namespace {

// A script that runs itself ends here: shellScriptRun refuses once the task's depth has reached
// this number, so sixteen scripts can be nested and the seventeenth is turned down.
constexpr int kDeepestScript = 16;

// A command may keep a text that it was given, or write its answer into it.
constexpr std::size_t kTextRoom = 256;

// A deque leaves its elements in place when one is appended, so the pointers that KeptText hands
// out stay valid as more texts arrive.
struct Texts : std::deque<std::string>
{
};

Value KeptText(const std::string& text)
{
    std::string& kept = Immortal<Texts>().emplace_back(text);
    // Pads with zero bytes: "abc" gets 253 of them, room for a command to write a longer answer.
    // Taking the maximum keeps a text above 256 characters whole.
    kept.resize(std::max(kept.size(), kTextRoom));
    return ToValue(kept.data());
}

const Symbol& SymbolNamed(const std::string& name)
{
    if (const Symbol* symbol = FindSymbol(name)) {
        return *symbol;
    }
    throw LineError("undefined symbol: " + name + " (try help)");
}

// A name stands for the value of a variable or the id of a task.
Value ValueOfName(const std::string& name)
{
    const Symbol* symbol = FindSymbol(name);
    if (!symbol || !symbol->IsVariable()) {
        const TASK_ID task = taskNameToId(name.c_str());
        if (task == ERROR) {
            throw LineError("no variable or task is called " + name + " (text goes between double quotes)");
        }
        return {Kind::Integer, task, static_cast<double>(task)};
    }
    Value value = symbol->call(symbol->target, nullptr);
    // A number carries both forms whatever its kind, so the missing one is derived here: a real
    // 2.6 also gets the integer 3.
    if (value.kind == Kind::Real) {
        value.integer = std::llround(value.real);
    } else {
        value.real = static_cast<double>(value.integer);
    }
    return value;
}

// The operand as a value for parameter `index` of the symbol.
Value Convert(const Operand& operand, const Symbol& symbol, std::size_t index)
{
    Value value = operand.number;
    if (operand.form == Operand::Form::Text) {
        value = KeptText(operand.text);
    } else if (operand.form == Operand::Form::Name) {
        value = ValueOfName(operand.text);
    }

    const Kind wanted = symbol.kinds[index];
    // An integer 0 passes for a text parameter as a null pointer; another number would be taken
    // for an address.
    if (wanted == Kind::Text && value.kind != Kind::Text && value.integer != 0) {
        throw LineError(
            format("%s: argument %zu must be text between double quotes", symbol.name, index + 1));
    }
    if (value.kind == Kind::Text && wanted != Kind::Text && wanted != Kind::Pointer) {
        throw LineError(format("%s: argument %zu must be a number", symbol.name, index + 1));
    }
    return value;
}

void PrintValue(const char* label, const Value& value)
{
    const auto bits = static_cast<std::uint64_t>(value.integer);
    // A negative number that fits in 32 bits is shown as a 32-bit word: -2 prints 0xfffffffe, not
    // sixteen digits.
    const bool negativeWord = value.integer < 0 && value.integer >= INT32_MIN;
    if (value.kind == Kind::Real) {
        printf("%s = %g\n", label, value.real);
    } else if (value.kind == Kind::Text && value.integer != 0) {
        printf("%s = \"%s\"\n", label, FromValue<const char*>(value));
    } else if (value.kind != Kind::Void) {
        printf("%s = %" PRId64 " = 0x%" PRIx64 "\n", label, value.integer,
               negativeWord ? bits & UINT32_MAX : bits);
    }
}

// Points the calling task's output at a file for a scope; an empty path changes nothing.
class Redirection
{
public:
    Redirection(const std::string& path, bool append)
        : m_file(path.empty() ? ERROR : open(path.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : 0)))
    {
        if (m_file) {
            ioTaskStdSet(0, STD_OUT, m_file.Get());
        } else if (!path.empty()) {
            throw LineError("cannot write to " + path + ": " + errorText(errno));
        }
    }

    ~Redirection()
    {
        // Puts back what was there before, which may be the file of an enclosing script's
        // redirection.
        if (m_file) {
            ioTaskStdSet(0, STD_OUT, m_previous);
        }
    }

private:
    UniqueFd m_file;
    // This initialiser runs before the constructor's body, so it still sees the output that the
    // body then replaces.
    int m_previous = ioTaskStdGet(0, STD_OUT);
};

Value CallFunction(const Symbol& function, const Statement& statement)
{
    if (statement.form == Statement::Form::Assignment) {
        throw LineError(statement.name + " is a command, not a variable");
    }
    if (statement.operands.size() > function.parameterCount) {
        throw LineError(format("too many arguments; usage: %s %s", function.name, function.help));
    }

    // Parameters without an operand keep a default Value, so the function finds an entry for each
    // of its parameters.
    std::vector<Value> arguments(function.parameterCount);
    for (std::size_t index = 0; index < statement.operands.size(); ++index) {
        arguments[index] = Convert(statement.operands[index], function, index);
    }

    // Made after the conversions, so a bad argument creates no file. It needs a name, since a
    // temporary would end before the call. The value that Run prints afterwards goes to the former
    // output.
    const Redirection redirection(statement.outputPath, statement.appendOutput);
    return function.call(function.target, arguments.data());
}

Value UseVariable(const Symbol& variable, const Statement& statement)
{
    if (statement.form == Statement::Form::Assignment) {
        // The parser gives an assignment exactly one operand, so front() is valid. If Convert
        // throws, nothing has been stored and the variable keeps its value.
        variable.store(variable.target, Convert(statement.operands.front(), variable, 0));
    } else if (!statement.operands.empty()) {
        throw LineError(statement.name + " is a variable; set it with " + statement.name + " = value");
    }
    return variable.call(variable.target, nullptr);
}

STATUS Run(const Statement& statement, Value& result)
{
    if (statement.form == Statement::Form::Empty) {
        return OK;
    }
    if (statement.form == Statement::Form::Script) {
        const Redirection redirection(statement.outputPath, statement.appendOutput);
        return shellScriptRun(statement.name.c_str());
    }
    const Symbol& symbol = SymbolNamed(statement.name);
    result = symbol.IsVariable() ? UseVariable(symbol, statement) : CallFunction(symbol, statement);
    PrintValue(symbol.IsVariable() ? symbol.name : "value", result);
    // OK means that the line ran, whatever the function returned; a script does not count a
    // returned ERROR as a bad line.
    return OK;
}

}  // namespace
}  // namespace shell

STATUS execute(const char* line, std::int64_t* value)
{
    shell::Value result;
    STATUS status = ERROR;
    try {
        status = shell::Run(shell::ParseStatement(line ? line : ""), result);
    } catch (const std::exception& error)  // a command that fails must not take the shell with it
    {
        // The message can quote the user's line, so it is passed as an argument; as the format, a
        // percent sign in it would be interpreted.
        printErr("%s\n", error.what());
    }
    if (value) {
        *value = result.integer;
    }
    return status;
}

STATUS shellScriptRun(const char* path)
{
    Task& self = Scheduler::Get().Current();
    const auto script = readFile(path);
    if (!script || self.scriptDepth >= shell::kDeepestScript) {
        printErr("cannot run %s: %s\n", path, script ? "scripts are nested too deeply" : errorText(errno));
        return ERROR;
    }

    ++self.scriptDepth;
    bool failed = false;
    std::istringstream lines(*script);
    for (std::string line; !self.scriptAborted && std::getline(lines, line);) {
        puts(line.c_str());
        // A bad line does not end the script; its failure is remembered for the final status while
        // the later lines still run.
        failed |= execute(line.c_str()) == ERROR;
    }
    failed |= self.scriptAborted;
    // The flag survives until the outermost script ends. If a script at depth 2 is aborted, its
    // loop stops, the depth falls to 1, and the calling script's loop sees the flag and stops as
    // well.
    if (--self.scriptDepth == 0) {
        self.scriptAborted = false;
    }
    return failed ? ERROR : OK;
}

void shellScriptAbort()
{
    Task& self = Scheduler::Get().Current();
    // With no script running the flag stays false; if it were set, the next script would end
    // before its first line.
    self.scriptAborted = self.scriptDepth > 0;
}
SHELL_COMMAND(shellScriptAbort, "end the running script");

}  // namespace os
