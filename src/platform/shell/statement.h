// One line of the shell, taken apart.
#pragma once

#include "platform/shell/command.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace os::shell {

// Why a line cannot be run, in words for the user.
class LineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Operand
{
    enum class Form
    {
        Number,
        Text,
        Name
    };

    Form form = Form::Number;
    Value number;
    std::string text;  // also the name
};

struct Statement
{
    enum class Form
    {
        Empty,
        Use,
        Assignment,
        Script
    };

    Form form = Form::Empty;
    std::string name;  // of the function, the variable or the script
    std::vector<Operand> operands;
    std::string outputPath;
    bool appendOutput = false;
};

// Throws LineError.
Statement ParseStatement(std::string_view line);

}  // namespace os::shell
