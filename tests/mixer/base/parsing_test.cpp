/*
 * Runs literal text through the settings parser, the command filter and the name demangler and
 * compares the outcome with literal strings. For the parser, a subclass turns its callbacks into
 * pieces of one string, so that a single comparison covers the values, the errors and the order in
 * which both arrive. The filter cases check which bytes an expression lets through, and that a
 * refused expression leaves the earlier filter in force.
 */
#include "mixer/base/parsing/cmd_filter.h"
#include "mixer/base/parsing/demangle.h"
#include "mixer/base/parsing/parser.h"
#include "platform/io/console.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <sstream>

namespace mixer {
namespace {

using Parsing = test::PlatformTest;
using enum EParameterType;

constexpr SectionKey kSections[]{{1, "Main"}, {2, "Other"}};
// The first column ties an entry to a section key above. The recorder prints an entry as its index
// in this table, so "1.1" is the second parameter of Pair and "4.0" the first of Last. Reordering
// the rows changes the expected strings below.
constexpr EntryKey kEntries[]{
    {1, "List", 0, 1, Any},   {1, "Pair", 0, 2, Byte},     {1, "Name", 0, 1, String},
    {1, "Subst#", 0, 1, Any}, {2, "Last", 0, 2, Unsigned},
};

// Writes down what it is told, as "entry.parameter=value".
class Recorder : public CParser
{
public:
    Recorder() : CParser(kSections, kEntries) {}

    std::string seen;

private:
    void OnEntryInt(int, int entry, int parameter, int value) override
    {
        seen += os::format("%d.%d=%d ", entry, parameter, value);
    }
    void OnEntryString(int, int entry, int parameter, const char* text) override
    {
        seen += os::format("%d.%d='%s' ", entry, parameter, text);
    }
    void OnEntryIntNumberedKey(int, int key, int, int, int value) override
    {
        seen += os::format("#%d=%d ", key, value);
    }
    void OnEntryStringNumberedKey(int, int key, int, int, const char* text) override
    {
        seen += os::format("#%d='%s' ", key, text);
    }
    void OnError(int, int, const char* message) override { seen += os::format("<%s> ", message); }
};

TEST_F(Parsing, SettingsLines)
{
    // The longest string that still passes: 109 characters reach the callback, and the case with
    // one more in front is reported as too long.
    const std::string longest(109, 'x');
    // A range is written out in rising order even if its bounds are swapped, so "5 - 3" gives 3,
    // 4, 5. A leading zero means octal, both in a value (010 is 8) and in a numbered key (Subst012
    // is key 10). The callback takes an int, so the unsigned 4294967295 arrives as -1.
    const std::pair<std::string, std::string> cases[]{
        {"List = 1, 2-4, \"a;b\" ; 9", "0.0=1 0.1=2 0.2=3 0.3=4 0.4='a;b' "},
        {"List=5 - 3,-2--1\r", "0.0=3 0.1=4 0.2=5 0.3=-2 0.4=-1 "},
        {"List=1,\n  2", "0.0=1 0.1=2 "},
        {"List=1\n2", "0.0=1 <unexpected parameter, missing ','> 0.1=2 "},
        {"List=\"a\" 2", "0.0='a' <warning, unexpected parameter, missing ','> 0.1=2 "},
        {"List=1,,2", "0.0=1 <warning, unexpected ','> 0.1=2 "},
        {"List=junk,\"open", ""},
        {"List=\nList=010", "<warning, parameter expected> 0.0=8 "},
        {"List=0-2000000000,7", "<Error, range too large> 0.0=7 "},
        {"List=-,7", "<Error, digits expected> 0.0=7 "},
        {"List=2147483646-2147483647", "0.0=2147483646 0.1=2147483647 "},
        {"Subst12=\"a\"\nSubst012=3", "#12='a' #10=3 "},
        {"Pair=256,\"b\",3", "<Error, byte parameter out of range> 1.1='b' <Error, too many parameters> "},
        {"Pair=\"a\",1", "<Error, byte parameter expected> <Error, illegal type, string expected> "},
        {"list=1", "<Error, illegal entry key name> "},
        {"[ Other ]\nList=1\nLast=4294967295,2",
         "<Error, illegal entry key name> 4.0=-1 <Error, illegal type, string expected> 4.1=2 "},
        {"[None]\nList=1", "<Error, illegal section key name> <Error, illegal entry key name> "},
        {"List=1\n[Other]\n,2", "0.0=1 "},
        {"Name=\"" + longest + "\"", "2.0='" + longest + "' "},
        {"List=1,\n\"x" + longest + "\"", "0.0=1 <String too long> "},
        {"List=1,\n" + std::string(21, '1'), "0.0=1 <Integer too long> "},
    };
    for (const auto& [text, expected] : cases) {
        // A new parser for each case, because the current section and an open parameter list carry
        // over from line to line.
        Recorder parser;
        std::istringstream lines("[Main]\n" + text);
        // getline removes the line feed but leaves a carriage return, so the second case also
        // shows that the parser copes with one at the end.
        for (std::string line; std::getline(lines, line);) {
            parser.ParseLine(line);
        }
        EXPECT_EQ(parser.seen, expected) << text;
    }
}

TEST_F(Parsing, FilterTermsCombineFromLeftToRight)
{
    struct Case
    {
        const char* expression;
        std::vector<std::uint8_t> body;
        bool accepted;
    };
    // The first term is matched against the command, here 3, and the next ones against the body
    // bytes. Operators have no precedence: "10|11&12" is (10|11)&12, which refuses 0x10, while
    // binding & first would accept it. A term beyond the end of the body refuses nothing, as "****
    // 00" shows with three body bytes.
    const Case cases[]{
        {"* 00 10|11 >1F", {0, 0x11, 0x20}, true},
        {"* 00 10|11 >1F", {0, 0x11, 0x1F}, false},
        {"* 00 10|11 >1F", {0, 0x12, 0x20}, false},
        {"03 >10&<20", {0x1F}, true},
        {"03 >10&<20", {0x20}, false},
        {"!03", {0}, false},
        {"* 10|11&12", {0x10}, false},
        {"* =2f", {0x2F}, true},
        {"1", {0}, true},
        {"**** 00", {1, 2, 3}, true},
        {"", {1}, true},
    };
    for (const Case& c : cases) {
        CCmdFilter filter;
        ASSERT_TRUE(filter.Parse(c.expression)) << c.expression;
        EXPECT_EQ(filter.IsInFilter(3, c.body), c.accepted) << c.expression;
    }
}

TEST_F(Parsing, ABadFilterIsExplainedAndChangesNothing)
{
    CCmdFilter filter;
    ASSERT_TRUE(filter.Parse("* >10&!2f"));
    // The position counts from the start of the faulty expression, not of the whole line. The
    // caret is indented by the 10 characters of "Error in '" plus that position, so 11 blanks for
    // position 1.
    const std::pair<const char*, const char*> cases[]{
        {"* 1|2", "Error in '1|2' at pos 1. unexpected symbol\n           ^\n"},
        {"10|11|12|13", "at pos 11. to many rules"},
        {"00 00 00 00 ", "parse error: to many expressions!"},
        {"*********************", "parse error: to many (*) expressions!"},
    };
    for (const auto& [expression, message] : cases) {
        EXPECT_THAT(Capture([&] { EXPECT_FALSE(filter.Parse(expression)); }), testing::HasSubstr(message));
        // The text is the filter's own rendering, without the star and with upper case digits. It
        // must stay that of the first, accepted expression after each refusal.
        EXPECT_EQ(filter.Text(), ">10&!2F ");
    }
}

TEST_F(Parsing, MangledNames)
{
    // After the double underscore a C marks a const method, and a number gives the length of the
    // name that follows. PM3ObjFii_v is a pointer to a member of Obj that takes two ints and
    // returns void. A length beyond the end of the symbol, such as 99 for "Cl", takes what is
    // there.
    const std::pair<const char*, const char*> cases[]{
        {"_Fn__C3ClsiPUc", "Cls::Fn(int,unsigned char*) const"},
        {"_Fn__3Cls", "Cls::Fn(void)"},
        {"_Add__4ListPM3ObjFii_vRC3Key", "List::Add(void(Obj::*)(int,int),const Key&)"},
        {"_plain", "plain()"},
        {"_Cut__99Cl", "Cl::Cut(void)"},
    };
    for (const auto& [symbol, readable] : cases) {
        EXPECT_EQ(Demangle(symbol), readable);
    }
}

}  // namespace
}  // namespace mixer
