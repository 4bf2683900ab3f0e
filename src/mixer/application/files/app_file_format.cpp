/*
 * Turns the settings record and the resource table into the text of the file's sections, and puts
 * parsed values back into them. Families describe runs of sections with the same keys, and Tables
 * spells them out once into rows for the parser. A parsed value comes back with its row indexes,
 * which lead to a Key and from there to the bytes of one field. The writer walks the same section
 * rows, so their order is also the order of the text. The conversion itself lies with the
 * AppFileValue that a key points at.
 */
#include "mixer/application/files/app_file_format.h"

#include "platform/io/console.h"

#include <cstring>
#include <vector>

namespace mixer {
namespace {

using namespace app_value;

// A field as a range of bytes, so that the same code can reach fields of different types.
struct Member
{
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The size is that of the whole member, so an array needs no count of its own. The offset counts
// from the start of the record named here, which has to be the record that the family's sections
// stand for.
#define MEMBER(record, member)                                                                               \
    Member                                                                                                   \
    {                                                                                                        \
        offsetof(record, member), sizeof(record::member)                                                     \
    }

// A key in one of the tables below needs its value set, because AddKeys and WriteKey follow the
// pointer without a test.
struct Key
{
    const char* name = "";  // a numbered key ends in '#'
    Member member;          // within the section's record, or within the effect of a numbered key
    const AppFileValue* value = nullptr;
    // Filled with the name and then the text of the value, so a line of its own needs exactly two
    // %s in that order.
    const char* line = "%s = %s\r\n";
};

// These offsets count from the start of TAppSet, since the family leaves its first record at
// offset 0.
constexpr Key kLocationKeys[] = {
    {"Name", MEMBER(TAppSet, Name), &kName},
    {"Path", MEMBER(TAppSet, StorageLocation), &kName},
    {"ServerIP", MEMBER(TAppSet, ServerIp), &kServerAddress},
    {"ReportIP", MEMBER(TAppSet, ReportIp), &kReportAddress},
};

// Some keys bring their own line, which puts a note for whoever edits the file behind the value.
constexpr Key kGlobalKeys[] = {
    {"GpiEnable", MEMBER(TAppSet, GpiEnable), &kBool},
    {"EditEnable", MEMBER(TAppSet, EditEnable), &kBool},
    {"VtrEnable", MEMBER(TAppSet, VtrEnable), &kBool},
    {"GpoEnable", MEMBER(TAppSet, GpoEnable), &kBool},
    {"ColorLimit", MEMBER(TAppSet, ColorLimit), &kUnsigned12Bit},
    {"ColorLimitOn", MEMBER(TAppSet, ColorLimitOn), &kBool},
    {"FieldDominance", MEMBER(TAppSet, FieldDominance), &kByte},
    {"Format16To9", MEMBER(TAppSet, Format16To9), &kBool},
    {"AuxPvwBus", MEMBER(TAppSet, AuxPvwBus), &kByte},
    {"AuxPvwMode", MEMBER(TAppSet, AuxPvwMode), &kBool},
    {"VIntervalBlack", MEMBER(TAppSet, VIntervalBlack), &kBool},
    {"ReplaceAsync", MEMBER(TAppSet, ReplaceAsync), &kBool},
    {"KeyMemoryAutoSave", MEMBER(TAppSet, KeyMemoryAutoSave), &kBool},
    {"AkaAutoColor", MEMBER(TAppSet, AkaAutoColor), &kAkaColor, "%s = %s;        (\"Blue\", \"Green\")\r\n"},
    {"AkaAlignMode", MEMBER(TAppSet, AkaAlignMode), &kAkaMode,
     "%s = %s;   (\"Default\", \"AlignMode1\")\r\n"},
    {"AuxEnable", MEMBER(TAppSet, AuxEnable), &kBool},
    {"VIntervalBlackHD", MEMBER(TAppSet, VIntervalBlackHD), &kOutputMask,
     "%s = %s ;Bit0-> AUX1...AUX20, PP_Pgm, PP_Pvw, PP_Cln, ME1_Pgm...ME3_Cln <- Bit31, Bit32-> "
     "AUX21...AUX38\r\n"},
    {"DskOptionEnable", MEMBER(TAppSet, DskOptionEnable), &kBool},
    {"MerloMultiMixMode", MEMBER(TAppSet, MerloMultiMixMode), &kAlwaysOff},
    {"HalfMeCoupleMode", MEMBER(TAppSet, HalfMeCoupleMode), &kByte},
    {"HalfMeCoupledTo", MEMBER(TAppSet, HalfMeCoupledTo), &kByte},
    {"VideoStore_VKLevel", MEMBER(TAppSet, VideoStore_VKLevel), &kUnsigned16Bit},
};

// Offsets within one TAppDveEffect, to which EffectOffset adds the effect's place in its TAppDve.
// The line break ahead of EffectIdent sets each effect apart from the lines before it.
constexpr Key kEffectKeys[] = {
    {"EffectIdent#", MEMBER(TAppDveEffect, ident), &kName, "\r\n%s = %s\r\n"},
    {"EffectAssign#", MEMBER(TAppDveEffect, assign), &kEffectNumber},
    {"Reverse#", MEMBER(TAppDveEffect, reverse), &kBool},
    {"Start#", MEMBER(TAppDveEffect, start), &kTime},
    {"End#", MEMBER(TAppDveEffect, end), &kTime},
};
// Taken from the array's type, so that the writer's loop and the range check in FieldAt follow a
// change of its size.
constexpr int kEffectCount = std::tuple_size_v<decltype(TAppDve::effect)>;

// Written after the numbered keys, hence the line break ahead of AuxBusMap.
constexpr Key kDveKeys[] = {
    {"AuxBusMap", MEMBER(TAppDve, auxBusMap), &kByte, "\r\n%s = %s\r\n"},
    {"KeyBusCoupled", MEMBER(TAppDve, keyBusCoupled), &kBool},
};

constexpr Key kBankKeys[] = {
    {"OperationMode", MEMBER(TAppMeMisc, operationMode), &kByte},
    {"ReentryFeed", MEMBER(TAppMeMisc, reEntryFeed), &kByte},
    {"DefaultPreview", MEMBER(TAppMeMisc, defaultPreview), &kByte},
    {"LookAheadPvw", MEMBER(TAppMeMisc, lookAheadPreview), &kByte},
    {"Clean2Out", MEMBER(TAppMeMisc, clean2Out), &kByte},
    {"KeyDrop", MEMBER(TAppMeMisc, keyDrop), &kByte},
    {"BlackPstAbort", MEMBER(TAppMeMisc, blackPstAbort), &kBool},
    {"TransitionAbort", MEMBER(TAppMeMisc, transitionAbort), &kBool},
    {"FtbCancel", MEMBER(TAppMeMisc, ftbCancel), &kBool},
    {"MeCoupleTo", MEMBER(TAppMeMisc, couple.meCoupleTo), &kByte},
    {"MeCoupleSubstPgmPst", MEMBER(TAppMeMisc, couple.meCoupleSubstPgmPst), &kByte},
    {"MeCoupleSubstKey", MEMBER(TAppMeMisc, couple.meCoupleSubstKey), &kByte},
    {"MeOutputConfig", MEMBER(TAppMeMisc, out), &kByte, "%s = %s\r\n\n"},
    {"AutoAbort", MEMBER(TAppMeMisc, autoAbort), &kBool},
    {"EnableBusEvent", MEMBER(TAppMeMisc, enableBusEvent), &kByte},
    {"EnableCutBusEvent", MEMBER(TAppMeMisc, enableCutBusEvent), &kByte},
};

// Only the virtual inputs have the last one.
constexpr Key kVirtualInputKeys[] = {
    {"The4CharId", MEMBER(_TVidInpApp, videoIdent), &kName},
    {"The8CharId", MEMBER(_TVidInpApp, longIdent), &kName},
    {"CoupledKey", MEMBER(_TVidInpApp, keyCoupled), &kByte},
    {"RealInput", MEMBER(_TVidInpApp, realInput), &kByte},
};
// A view of the first three rows. A key inserted ahead of RealInput needs this count raised, or
// the ordinary inputs would go without their third or fourth key.
constexpr std::span<const Key> kInputKeys(kVirtualInputKeys, 3);

constexpr Key kGpiKeys[] = {
    {"Name", MEMBER(TAppGpi, name), &kName},
    {"Function", MEMBER(TAppGpi, function), &kSigned16Bit},
    {"Command", MEMBER(TAppGpi, command), &kCommand},
};

constexpr Key kAuxKeys[] = {
    {"AuxCoupled", MEMBER(TAuxCrspApplication, coupled), &kAuxCoupling},
    {"CoupleMode", MEMBER(TAuxCrspApplication, CoupleMode), &kByte},
    {"TitleOn", MEMBER(TAuxCrspApplication, TitleOn), &kBool},
    {"TitleLeft", MEMBER(TAuxCrspApplication, TitleLeft), &kSigned12Bit},
    {"TitleRight", MEMBER(TAuxCrspApplication, TitleRight), &kSigned12Bit},
    {"TitleTop", MEMBER(TAuxCrspApplication, TitleTop), &kSigned12Bit},
    {"TitleBottom", MEMBER(TAuxCrspApplication, TitleBottom), &kSigned12Bit},
    {"CenterCrossOn", MEMBER(TAuxCrspApplication, CenterCrossOn), &kBool},
    {"CenterCrossHPos", MEMBER(TAuxCrspApplication, CenterCrossHPos), &kSigned12Bit},
    {"CenterCrossVPos", MEMBER(TAuxCrspApplication, CenterCrossVPos), &kSigned12Bit},
};

constexpr Key kGpoKeys[] = {
    {"Name", MEMBER(TAppGpo, name), &kName},
    {"Event", MEMBER(TAppGpo, event), &kGpoAddress},
    {"State", MEMBER(TAppGpo, state), &kGpoAddress},
};

// The whole record is one list of 32-bit numbers, and the parameter picks the element: parameter 2
// lands on bytes 8 to 11.
constexpr Key kTallyKeys[] = {{"TallyIndex", {0, sizeof(TAppTallyIndex)}, &kLongList}};

constexpr const char* kCropLine = "%s= %s\r\n";
// Offsets from the start of TAppSet again, because this family has no record of its own either.
constexpr Key kCropKeys[] = {
    {"Crop4To3Left", MEMBER(TAppSet, ProductionCrop4To3.Left), &kFloat, kCropLine},
    {"Crop4To3Right", MEMBER(TAppSet, ProductionCrop4To3.Right), &kFloat, kCropLine},
    {"Crop4To3Top", MEMBER(TAppSet, ProductionCrop4To3.Top), &kFloat, kCropLine},
    {"Crop4To3Bottom", MEMBER(TAppSet, ProductionCrop4To3.Bottom), &kFloat, kCropLine},
    {"Crop16To9Left", MEMBER(TAppSet, ProductionCrop16To9.Left), &kFloat, kCropLine},
    {"Crop16To9Right", MEMBER(TAppSet, ProductionCrop16To9.Right), &kFloat, kCropLine},
    {"Crop16To9Top", MEMBER(TAppSet, ProductionCrop16To9.Top), &kFloat, kCropLine},
    {"Crop16To9Bottom", MEMBER(TAppSet, ProductionCrop16To9.Bottom), &kFloat, kCropLine},
};

#undef MEMBER

// A key of the resources section. It stands for no field of the settings; its numbers go to the
// resource table.
struct ResourceKey
{
    const char* name;
    std::uint8_t cd;
};

// The row for the banks is special: ReadResource turns its numbers into cds instead of pairing
// them with this one.
constexpr ResourceKey kResourceKeys[] = {
    {"Me", CResourceTable::kBanksCd},
    {"Aux", 0x10},
    {"VideoInput", 0x11},
    {"ColorBgd", 0x12},
    {"Dve", 0x13},
    {"Stores", 0x14},
    {"Gpi", 0x15},
    {"Gpo", 0x16},
    {"Tally", 0x18},
};

// The names of one section, or of a numbered run of them.
struct Names
{
    // A plain name passes through the same formatting as a numbered one, and the number is then
    // left unused. Letters work too: 'A' to 'C' with %c gives InputPPUtilA, InputPPUtilB and
    // InputPPUtilC.
    const char* format = "";
    int first = 0;
    // Included in the run, so the default of 0 to 0 makes one section.
    int last = 0;
};

// Sections with the same keys, whose records lie one after the other.
struct Family
{
    std::vector<Names> names;
    std::span<const Key> keys;  // none: the resources
    // Left out, it has offset 0 and size 0, and the keys then count from the start of TAppSet.
    Member firstRecord;
    const char* before = "";  // the whole family
    const char* header = "\r\n[%s]\r\n";
    const char* after = "";  // each section
    // Written once for each effect, ahead of the plain keys, with the effect's number in place of
    // the '#'.
    std::span<const Key> numberedKeys;
};

constexpr const char* kEmptyLine = "\r\n";
// For families that set their empty lines through `before` and `after`, where the usual header
// would add one more.
constexpr const char* kBareHeader = "[%s]\r\n";
// The early names make 139 sections for records 0 to 138, and InputVR00 to InputVR15 take 139 to
// 154. Both constants have to stay in step with the lists in MakeFamilies.
constexpr std::size_t kFirstVirtualInput = 139;
constexpr std::size_t kFirstInputAfterVirtual = 155;

constexpr Member InputRecord(std::size_t index)
{
    return {offsetof(TAppSet, videoInput) + index * sizeof(_TVidInpApp), sizeof(_TVidInpApp)};
}

// In the order in which they are written.
std::vector<Family> MakeFamilies()
{
    // The position in this list is the index of the record: InputBlack is 0, Input01 to Input90
    // are 1 to 90, InputVidStore is 91. A name inserted or moved would tie the names behind it to
    // other inputs' records.
    const std::vector<Names> earlyInputs{
        {"InputBlack"},
        {"Input%02d", 1, 90},
        {"InputVidStore"},
        {"InputMPR%d", 1, 4},
        {"InputDVX%d", 1, 4},
        {"InputRAMREC%d", 1, 4},
        {"InputColor%d", 1, 3},
        {"InputColorME"},
        {"InputMainOut"},
        {"InputME%d", 1, 3},
        {"InputPVW%d", 0, 3},
        {"InputLay%d", 1, 3},
        {"InputPPKey"},
        {"InputME%dKey", 1, 3},
        {"InputCleanfeed"},
        {"InputME%dClf", 1, 3},
        {"InputPPUtil%c", 'A', 'C'},
        {"InputME1Util%c", 'A', 'C'},
        {"InputME2Util%c", 'A', 'C'},
        {"InputME3Util%c", 'A', 'C'},
    };
    // Goes on at record 155 with InputVSTORE1. InputWhite is 161, InputRAMREC5 is 163, and Input91
    // to Input96 are 172 to 177, far from Input90 at 90.
    const std::vector<Names> lateInputs{
        {"InputVSTORE%d", 1, 6}, {"InputWhite"},       {"InputPattern"},     {"InputRAMREC%d", 5, 6},
        {"InputMeHalf"},         {"InputPvwHalf"},     {"InputEffSendPpA"},  {"InputEffSendMe2A"},
        {"InputEffSendMe2B"},    {"InputEffSendMe3A"}, {"InputEffSendME3B"}, {"Input%02d", 91, 96},
    };
    // The plain braces fill Family in the order of its members. "Resources" gives names only, and
    // its lack of keys is what marks it as the resource section.
    return {
        {{{"Location"}}, kLocationKeys},
        {{{"Resources"}}},
        {{{"GlobalSettings"}}, kGlobalKeys},
        {.names = {{"Dve%d", 1, 2}},
         .keys = kDveKeys,
         .firstRecord = {offsetof(TAppSet, dve), sizeof(TAppDve)},
         .numberedKeys = kEffectKeys},
        {{{"MiscPP"}, {"MiscME%d", 1, 3}, {"MiscHalf"}},
         kBankKeys,
         {offsetof(TAppSet, meMisc), sizeof(TAppMeMisc)},
         kEmptyLine,
         kBareHeader},
        {earlyInputs, kInputKeys, InputRecord(0), kEmptyLine, kBareHeader, kEmptyLine},
        {{{"InputVR%02d", 0, 15}},
         kVirtualInputKeys,
         InputRecord(kFirstVirtualInput),
         "",
         kBareHeader,
         kEmptyLine},
        {lateInputs, kInputKeys, InputRecord(kFirstInputAfterVirtual), "", kBareHeader, kEmptyLine},
        {{{"Gpi%d", 1, 32}}, kGpiKeys, {offsetof(TAppSet, gpi), sizeof(TAppGpi)}, kEmptyLine},
        {{{"AUX%d", 1, 48}},
         kAuxKeys,
         {offsetof(TAppSet, auxBus), sizeof(TAuxCrspApplication)},
         kEmptyLine,
         kBareHeader,
         kEmptyLine},
        {{{"Gpo%d", 1, 128}}, kGpoKeys, {offsetof(TAppSet, gpo), sizeof(TAppGpo)}, kEmptyLine},
        {{{"Tally_System%d", 0, 4}},
         kTallyKeys,
         {offsetof(TAppSet, tally), sizeof(TAppTallyIndex)},
         kEmptyLine},
        {{{"ProductionCrop"}}, kCropKeys, {}, kEmptyLine},
    };
}

// The families spelled out for the parser. A section row carries its family as id and its record's offset as
// number; a resource key carries its cd as number.
struct Tables
{
    // The id in each row is the index of its family. Sections and names grow in step, as do
    // entries and keys, so one index fits both lists of a pair.
    Tables()
    {
        for (int id = 0; id < std::ssize(families); ++id) {
            AddSections(id);
            AddKeys(id);
        }
        // The pointers are taken only now that sectionNames has its final size. While it grows its
        // strings can move, and a short string keeps its characters inside itself, so earlier
        // pointers would be left dangling.
        for (std::size_t row = 0; row < sections.size(); ++row) {
            sections[row].name = sectionNames[row].c_str();
        }
    }

    void AddSections(int id)
    {
        // Runs on through all names of the family: MiscPP gets the first bank record, MiscME1 to
        // MiscME3 the next three and MiscHalf the fifth.
        std::size_t offset = families[id].firstRecord.offset;
        for (const Names& names : families[id].names) {
            for (int number = names.first; number <= names.last; ++number) {
                sectionNames.push_back(os::format(names.format, number));
                sections.push_back({id, "", static_cast<int>(offset)});
                // Adds nothing for a family without a record, whose size is 0.
                offset += families[id].firstRecord.size;
            }
        }
    }

    void AddKeys(int id)
    {
        for (const std::span<const Key> list : {families[id].numberedKeys, families[id].keys}) {
            for (const Key& key : list) {
                entries.push_back({id, key.name, 0, 1, key.value->type});
                // Points into the constant key tables, not into a copy, so it stays valid as the
                // list grows.
                keys.push_back(&key);
            }
        }
        // Having no keys marks the resources, as it does in WriteSectionBody.
        if (families[id].keys.empty()) {
            for (const ResourceKey& key : kResourceKeys) {
                entries.push_back({id, key.name, key.cd, 1, EParameterType::Byte});
                // Keeps the two lists in step and tells the read functions that there is no field
                // behind this entry.
                keys.push_back(nullptr);
            }
        }
    }

    // Never changed after construction, so the ids hold, and so do the addresses that
    // WriteAppFileSections compares.
    const std::vector<Family> families = MakeFamilies();
    std::vector<std::string> sectionNames;
    std::vector<SectionKey> sections;
    std::vector<EntryKey> entries;
    std::vector<const Key*> keys;  // for each entry; null for a resource
};

const Tables& TheTables()
{
    // Built at the first call and kept to the end of the program, so the spans and names handed to
    // a parser stay valid.
    static const Tables tables;
    return tables;
}

// Effects count from 1 in the file: number 1 gives the start of the array, number 3 lies two
// effects further. The number must be at least 1, since 0 would wrap round in the unsigned
// product.
constexpr std::size_t EffectOffset(int number)
{
    return offsetof(TAppDve, effect) + static_cast<std::size_t>(number - 1) * sizeof(TAppDveEffect);
}

// The record has to start where the key's offsets count from and reach past the member, because
// subspan does not check its range.
std::string WriteKey(const Key& key, const std::string& name, ByteSpan record)
{
    const std::string value = key.value->write(record.subspan(key.member.offset, key.member.size));
    return os::format(key.line, name.c_str(), value.c_str());
}

// The record span begins at this section's record but runs on to the end of the settings, so only
// the offsets and sizes of the keys keep a section within its own part.
std::string WriteSectionBody(const Family& family, ByteSpan record, const CResourceTable& resources)
{
    std::string text;
    // Goes effect by effect, so that all lines of effect 1 stand together ahead of those of effect
    // 2. Without numbered keys the loop adds nothing.
    for (int number = 1; number <= kEffectCount; ++number) {
        for (const Key& key : family.numberedKeys) {
            // Cuts off the '#': "Start#" leaves "Start", and number 2 makes it "Start2".
            const std::string stem(key.name, std::strlen(key.name) - 1);
            text += WriteKey(key, stem + std::to_string(number), record.subspan(EffectOffset(number)));
        }
    }
    for (const Key& key : family.keys) {
        text += WriteKey(key, key.name, record);
    }
    if (family.keys.empty()) {
        for (const ResourceKey& key : kResourceKeys) {
            text += resources.GenerateResourceLines(key.name, key.cd);
        }
    }
    return text;
}

// Empty for a numbered key whose number names no effect.
AppFileValue::Field FieldAt(TAppSet& settings, const AppFilePlace& place, const Key& key)
{
    // Adds up byte offsets within TAppSet. For Start3 in Dve2 these are the offset of the second
    // TAppDve, that of `start` within an effect, and two whole effects.
    std::size_t offset = TheTables().sections[place.section].number + key.member.offset;
    if (std::string_view(key.name).ends_with('#')) {
        // The number comes from the file, and one outside 1 to kEffectCount would reach beyond the
        // effects into other fields.
        if (place.keyNumber < 1 || place.keyNumber > kEffectCount) {
            return {};
        }
        offset += EffectOffset(place.keyNumber);
    }
    // Cut to the size of the member, which is the limit that the value's reader works against.
    return WritableBytesOf(settings).subspan(offset, key.member.size);
}

// An ordinary resource is entered as its cd and number, so "Aux" with 1 gives {0x10, 1}. For a
// bank the number itself is the cd: "Me" with 1 gives {1, kAny}.
const char* ReadResource(CResourceTable& resources, std::uint8_t cd, std::uint8_t number)
{
    if (cd != CResourceTable::kBanksCd) {
        resources.Append({cd, number});
    } else if (number < kBankCount) {
        resources.Append({number, kAny});
    } else {
        return "Error, resource not in [PP,ME1-ME4]";
    }
    return nullptr;
}

}  // namespace

std::span<const SectionKey> AppFileSections()
{
    return TheTables().sections;
}

std::span<const EntryKey> AppFileKeys()
{
    return TheTables().entries;
}

std::string WriteAppFileSections(const AppFileContent& content)
{
    std::string text;
    // Sections of a family are neighbours in the table, so a change of family is enough to write
    // its `before` just once.
    const Family* previous = nullptr;
    for (const SectionKey& section : AppFileSections()) {
        const Family& family = TheTables().families[section.id];
        if (&family != previous) {
            text += family.before;
        }
        previous = &family;
        text += os::format(family.header, section.name);
        // In a section row `number` is the byte offset of its record, not the number in its name.
        text +=
            WriteSectionBody(family, BytesOf(content.m_appSet).subspan(section.number), content.resources);
        text += family.after;
    }
    return text;
}

const char* ReadAppFileNumber(AppFileContent& content, const AppFilePlace& place, int value)
{
    const Key* key = TheTables().keys[place.entry];
    if (key == nullptr) {
        // The entry's number holds the cd, as AddKeys put it there.
        return ReadResource(content.resources, static_cast<std::uint8_t>(AppFileKeys()[place.entry].number),
                            static_cast<std::uint8_t>(value));
    }
    const AppFileValue::Field field = FieldAt(content.m_appSet, place, *key);
    // The field is empty for a numbered key beyond the effects, and readNumber is null for the
    // text forms. Both are passed over without an error.
    if (!field.empty() && key->value->readNumber != nullptr) {
        key->value->readNumber(field, place.parameter, value);
    }
    return nullptr;
}

// Text for a resource or for a key that takes numbers is dropped, and the field keeps what it had.
void ReadAppFileText(AppFileContent& content, const AppFilePlace& place, const char* text)
{
    const Key* key = TheTables().keys[place.entry];
    if (key == nullptr || key->value->readText == nullptr) {
        return;
    }
    if (const AppFileValue::Field field = FieldAt(content.m_appSet, place, *key); !field.empty()) {
        key->value->readText(field, text);
    }
}

}  // namespace mixer
