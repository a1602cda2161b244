/*
 * Joins the two encrypted texts of a personal vault's data file with one line feed and splits such
 * a text at that feed again, either into copies or into views of the given text.
 */
#include "model/perso/perso_data_file_content.h"

#include <utility>

#include "core/state_error.h"

namespace tessaly {

std::string PersoDataFileContent::toString() &&
{
    std::string text = std::move(encryptedContent);
    text += '\n';
    text += encryptedMasterPasswordBackup;
    return text;
}

std::string PersoDataFileContent::toString() const&
{
    std::string text;
    text.reserve(encryptedContent.size() + 1 + encryptedMasterPasswordBackup.size());
    text += encryptedContent;
    text += '\n';
    text += encryptedMasterPasswordBackup;
    return text;
}

namespace {

// Where the one line feed lies.
std::size_t onlyLineFeed(std::string_view text)
{
    const std::size_t feed = text.find('\n');
    // A second feed is refused wherever it lies: "a\nb\n" fails, while "\n" alone gives two empty
    // lines.
    if (feed == std::string_view::npos || text.find('\n', feed + 1) != std::string_view::npos) {
        throw StateError("Pattern matching error");
    }
    return feed;
}

}  // namespace

PersoDataFileContent PersoDataFileContent::fromString(std::string_view text)
{
    const Lines lines = linesOf(text);
    return {std::string(lines.encryptedContent), std::string(lines.encryptedMasterPasswordBackup)};
}

PersoDataFileContent::Lines PersoDataFileContent::linesOf(std::string_view text)
{
    // Both views point into the caller's text and must not outlive it; fromString copies them.
    const std::size_t feed = onlyLineFeed(text);
    return {text.substr(0, feed), text.substr(feed + 1)};
}

}  // namespace tessaly
