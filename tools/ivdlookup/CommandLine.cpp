/*
 * Turns the argument words into a CommandLine without opening a file or printing, and holds the
 * help texts. A single pass from left to right sorts each word into command, operand or option,
 * and the first bad option ends it. Rules that join options, command and operands are tested after
 * the pass, because an option may stand before the command word. Problems come back in the error
 * field, which a caller has to look at before it uses the other fields.
 */
#include "tools/ivdlookup/CommandLine.h"

namespace glyphwell::tools {

namespace {

// Splits "--name=value"; the value is empty and absent when there is no '='.
struct OptionWord {
    std::string_view name;
    std::optional<std::string_view> value;
};

// Splits at the first '=' only, so a value may hold more of them: "--font=a=b.ttf" gives "--font"
// and "a=b.ttf". Both parts are views into the word and live no longer than it does.
OptionWord SplitOption(std::string_view word) {
    const std::size_t equals = word.find('=');
    // No value differs from an empty one: "--font" may take the next word, while "--font=" has its
    // value already and is refused as empty.
    if (equals == std::string_view::npos) {
        return {word, std::nullopt};
    }
    return {word.substr(0, equals), word.substr(equals + 1)};
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    bool commandSeen = false;
    for (std::size_t next = 0; next < arguments.size(); ++next) {
        const std::string& word = arguments[next];
        // The size test lets an empty word and a lone "-" through as operands. After "--" every
        // word comes here, even one that begins with a dash.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            // The first word that is no option may name the command.
            if (!commandSeen && (word == "check" || word == "find" || word == "fonts")) {
                // Only the first such word can be the command: "check find" checks a file called
                // find. A command word is still recognised after "--".
                line.command = word == "check"  ? ToolCommand::Check
                               : word == "find" ? ToolCommand::Find
                                                : ToolCommand::Fonts;
            } else {
                line.operands.push_back(word); // a lone "-" is the character itself
            }
            // Set for an operand as well, so in "葛 check" the second word is one more operand of
            // the lookup.
            commandSeen = true;
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionWord option = SplitOption(word);
        // Takes the text after '=' or else the following word, whatever that looks like: "--font
        // --json" makes "--json" the font. When an option is given twice, the later value replaces
        // the earlier.
        const auto takeValue = [&](std::optional<std::string>& into) {
            if (option.value) {
                into = std::string(*option.value);
            } else if (next + 1 < arguments.size()) {
                // Moves the loop's own index on, so that the value is not read again as an operand
                // or option.
                into = arguments[++next];
            } else {
                line.error = std::string(option.name) + " needs a value";
                return;
            }
            // Catches an empty value from either source, "--font=" or an empty argument after
            // "--font".
            if (into->empty()) {
                line.error = std::string(option.name) + " needs a value";
            }
        };
        if (option.name == "--help" || option.name == "-h") {
            line.help = true;
        } else if (option.name == "--version") {
            line.version = true;
        } else if (option.name == "--sequences" || option.name == "--file") {
            takeValue(line.sequencesFile);
        } else if (option.name == "--font") {
            takeValue(line.font);
        } else if (option.name == "--json") {
            line.json = true;
        } else if (option.name == "--system") {
            line.systemFonts = true;
        } else {
            // Names the option without its value: "--colour=red" is reported as "--colour".
            line.error = "unknown option " + std::string(option.name);
        }
        // Stops at the first error, so a later word cannot overwrite the message.
        if (!line.error.empty()) {
            return line;
        }
    }
    // Help and version need no operands and no fitting command, so they leave before those rules.
    // An unknown option on the same line has already returned as an error.
    if (line.help || line.version) {
        return line;
    }
    // The order of this chain decides which message a line with several problems gets, as only one
    // is kept.
    if (line.json && line.command != ToolCommand::Check && line.command != ToolCommand::Find) {
        line.error = "--json belongs to check and find";
    } else if (line.font && line.command == ToolCommand::Fonts) {
        line.error = "--font does not go with fonts";
    } else if (line.systemFonts && line.command != ToolCommand::Fonts) {
        line.error = "--system belongs to fonts";
    } else if (line.systemFonts && !line.operands.empty()) {
        line.error = "fonts --system takes no DIR: it looks at the installed fonts";
    } else if (line.systemFonts) {
        // The one form that is complete without operands, so it has to leave before the test for
        // empty operands.
        return line;
    } else if (line.operands.empty()) {
        line.error = line.command == ToolCommand::Check   ? "check needs a FILE"
                     : line.command == ToolCommand::Find  ? "find needs an ID"
                     : line.command == ToolCommand::Fonts ? "fonts needs a DIR"
                                                          : "nothing to look up";
    }
    return line;
}

// These usage lines also open the full help in UsageText; a change to the syntax has to be made in
// both.
std::string_view ShortUsageText() {
    return "usage: ivdlookup [OPTIONS] CHAR...\n"
           "       ivdlookup check [OPTIONS] [--json] FILE...\n"
           "       ivdlookup find [OPTIONS] [--json] ID...\n"
           "       ivdlookup fonts [OPTIONS] DIR...\n"
           "       ivdlookup fonts [OPTIONS] --system\n"
           "(ivdlookup --help tells more)\n";
}

// Option names, command words and exit statuses are written out here by hand, so they must be kept
// in step with the parser and the commands. The view is of a string literal and stays valid for
// the whole run.
std::string_view UsageText() {
    return "usage: ivdlookup [OPTIONS] CHAR...\n"
           "       ivdlookup check [OPTIONS] [--json] FILE...\n"
           "       ivdlookup find [OPTIONS] [--json] ID...\n"
           "       ivdlookup fonts [OPTIONS] DIR...\n"
           "       ivdlookup fonts [OPTIONS] --system\n"
           "\n"
           "  CHAR...         print the registered variation sequences of each character: the\n"
           "                  characters themselves (each one of 葛飾 in turn), or hexadecimal of\n"
           "                  two or more digits (845B, U+845B)\n"
           "  check FILE...   report every variation sequence of the text files (UTF-8, or UTF-16\n"
           "                  with its byte order mark) that is not registered, every selector\n"
           "                  without a base, and with --font every sequence the font lacks;\n"
           "                  a base is a graphic character that is not a mark\n"
           "  find ID...      print the sequences registered under each identifier of any\n"
           "                  collection (MJ022335, CID+1481, JA1975), in any case, with or\n"
           "                  without the collection's name (Moji_Joho:MJ022335)\n"
           "  fonts DIR...    list the fonts under the folders that have variation sequences,\n"
           "                  each face by its family names (English, Japanese),\n"
           "                  with their counts per collection of the sequence file\n"
           "  fonts --system  (Windows) the installed Japanese fonts with IVS selectors as the\n"
           "                  plug-in sees them: their names, whether the plug-in takes each as\n"
           "                  the image font, and their counts per collection\n"
           "\n"
           "  --sequences FILE     the sequence file (IVD_Sequences.txt of the Unicode IVD);\n"
           "                       without it, IVD_Sequences.txt beside the program\n"
           "  --font FILE[#INDEX]  an OpenType or TrueType font, #INDEX a face of a collection\n"
           "  --json               check, find: one JSON object a line instead of text\n"
           "  --help, --version\n"
           "\n"
           "Exit status: 0 when all is well, 1 when check found something or find an unknown\n"
           "identifier, 2 on bad usage or an input that cannot be read.\n";
}

} // namespace glyphwell::tools
