/*
 * Turns corpus files into fuzz inputs, and inputs into steps. Text in the step notation becomes
 * one flat run of bytes, in which marks still stand for step boundaries and length fields. They
 * are resolved only when a target splits the input, so a length is counted from the bytes that lie
 * between its marks by then.
 */
#include "fuzz/harness/script.h"

#include <cctype>
#include <sstream>
#include <string>

#include "foundation/check.h"
#include "support/hex.h"
#include "support/temp_dir.h"

namespace {

/// A mark is `kEscape` and one of the others. Any other pair of bytes stands for itself.
enum Mark : std::uint8_t { kEscape = 0xF5, kNextStep = 0xA0, kOpen = 0xA1, kClose = 0xA2 };

// Puts the count of the bytes from `start` on in front of them, low seven bits first, with the
// high bit set on each byte but the last: 300 becomes AC 02, and 0 a single 00.
void InsertLength(ByteVector& step, std::size_t start) {
    constexpr std::size_t kMore = 0x80;
    ByteVector varint;
    std::size_t length = step.size() - start;
    for (; length >= kMore; length /= kMore) varint.push_back(static_cast<std::uint8_t>(length | kMore));
    varint.push_back(static_cast<std::uint8_t>(length));
    step.insert(step.begin() + static_cast<std::ptrdiff_t>(start), varint.begin(), varint.end());
}

void AppendQuoted(std::istream& line, ByteWriter& out) {
    for (char c = 0; line.get(c) && c != '"';) {
        // An escaped quote is consumed here, before the loop condition can take it for the end of
        // the text.
        if (c == '\\' && line.get(c)) c = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        out.U8(static_cast<std::uint8_t>(c));
    }
}

void AppendLine(std::istream& line, ByteWriter& out) {
    for (char c = 0; line >> c && c != '#';) {
        if (c == '"') {
            AppendQuoted(line, out);
        } else if (c == '{' || c == '}') {
            out.U8(kEscape).U8(c == '{' ? kOpen : kClose);
        } else {
            // get() skips no blanks, so 8001 is two bytes, while a digit without its partner fails
            // the check.
            const std::string digits{c, static_cast<char>(line.get())};
            FC_CHECK(std::isxdigit(digits[0]) && std::isxdigit(digits[1]));
            out.Bytes(FromHex(digits));
        }
    }
}

ByteVector ParseSteps(const std::string& text) {
    ByteVector input;
    auto out = ByteWriter::Appending(input);
    std::istringstream lines{text};
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() == '#') continue;
        if (line.front() != ' ' && !input.empty()) out.U8(kEscape).U8(kNextStep);
        std::istringstream tokens{line};
        AppendLine(tokens, out);
    }
    return input;
}

}  // namespace

std::vector<ByteVector> SplitSteps(ByteSpan input) {
    std::vector<ByteVector> steps(1);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const int mark = input[i] == kEscape && i + 1 < input.size() ? input[i + 1] : 0;
        if (mark == kNextStep) {
            steps.emplace_back();
            open.clear();
        } else if (mark == kOpen) {
            open.push_back(steps.back().size());
        } else if (mark == kClose && !open.empty()) {
            // The innermost pair closes first, so an outer length also counts the varints inside
            // it, and the outer starts stay valid.
            InsertLength(steps.back(), open.back());
            open.pop_back();
        } else {
            // A closing mark with nothing open is kept as data, and so is an escape at the very
            // end.
            steps.back().push_back(input[i]);
            continue;
        }
        ++i;
    }
    return steps;
}

ByteVector ReadCorpusFile(const std::filesystem::path& path) {
    const std::string text = FileText(path);
    return path.extension() == ".steps" ? ParseSteps(text) : ByteVector{text.begin(), text.end()};
}

std::filesystem::directory_iterator CorpusOf(std::string_view target) {
    return std::filesystem::directory_iterator{std::filesystem::path{TestsPath("fuzz/corpus")} / target};
}
