/*
 * Splits the servers' texts into an ordered list of pairs, which the typed getters then search and
 * convert on each call. FromPairs and FromTokens fill the list, one for each dialect, and Find is
 * the single lookup behind the getters. WithoutValue builds no record: it copies a text and leaves
 * a secret out.
 */
#include "protocols/session/text_record.h"

#include <algorithm>

#include "foundation/strings.h"

namespace {

constexpr std::string_view kTokenSeparators = "=;";

bool IsOneOf(std::string_view token, TextRecord::Keys keys) {
    return std::ranges::find(keys, token) != keys.end();
}

}  // namespace

TextRecord TextRecord::FromPairs(std::string_view text) {
    TextRecord record;
    for (const auto& piece : TokeniseStrKeepEmpty(text, ";")) {
        // For "a=b=c" the key is "a" and the value "b=c". Without an '=', substr(0, npos) yields
        // the whole piece as the key.
        const auto equals = piece.find('=');
        const auto value = equals == std::string::npos ? piece : piece.substr(equals + 1);
        record.pairs_.push_back({piece.substr(0, equals), value, piece});
    }
    return record;
}

TextRecord TextRecord::FromTokens(std::string_view text, Keys keys, Keys flags) {
    TextRecord record;
    const auto tokens = TokeniseStrKeepEmpty(text, kTokenSeparators);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto& key = tokens[i];
        if (IsOneOf(key, flags)) {
            record.pairs_.push_back({.key = key});
        } else if (IsOneOf(key, keys) && i + 1 < tokens.size()) {
            // Stepping over the value keeps it from being read as a key: with the keys id and
            // uname, "id=uname;uname=x" gives id the value "uname" and uname the value "x". A key
            // that is the last token has no value and is dropped.
            record.pairs_.push_back({.key = key, .value = tokens[++i]});
        }
    }
    return record;
}

std::string TextRecord::WithoutValue(std::string_view text, std::string_view secret, Keys keys) {
    // A secret that holds separators spans several tokens, so everything up to the next key is left out.
    std::string shown;
    bool hiding = false;
    bool afterSecret = false;
    std::size_t position = 0;
    // With the secret "pw" and the keys pw and id, "pw=a;b;id=5" becomes "pw=;id=5". The token
    // right after the secret is hidden even if it looks like a key. Empty tokens must be kept, or
    // position would no longer point just past the separator before each token.
    for (const auto& token : TokeniseStrKeepEmpty(text, kTokenSeparators)) {
        hiding = afterSecret || (hiding && !IsOneOf(token, keys));
        if (position > 0 && (afterSecret || !hiding)) shown += text[position - 1];
        if (!hiding) shown += token;
        afterSecret = token == secret;
        position += token.size() + 1;
    }
    return shown;
}

std::string TextRecord::Text(std::string_view key) const {
    const auto* pair = Find(key);
    return pair ? pair->value : std::string{};
}

std::uint32_t TextRecord::Unsigned(std::string_view key) const {
    return static_cast<std::uint32_t>(AsUnsigned(Text(key), 10));
}

int TextRecord::Integer(std::string_view key, int ifAbsent) const {
    return Has(key) ? static_cast<int>(AsInteger(Text(key), 10)) : ifAbsent;
}

std::uint64_t TextRecord::Hexadecimal(std::string_view key) const {
    return AsUnsigned64(Text(key), 16);
}

const TextRecord::Pair* TextRecord::Find(std::string_view key) const {
    // Searching from the back makes the later of two equal keys win.
    const auto last = std::ranges::find(pairs_.rbegin(), pairs_.rend(), key, &Pair::key);
    return last == pairs_.rend() ? nullptr : &*last;
}
