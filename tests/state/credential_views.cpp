/*
 * Builds small immutable views for the tests and turns trees and row lists into short strings that
 * can be compared at a glance. The builders take their strings by value, move them into a Fields
 * object and return a shared pointer to a const view. The describing functions only read what they
 * are given.
 */
#include "credential_views.h"

#include <utility>

namespace tessaly::testing {

std::shared_ptr<const FolderState> folder(std::string id, std::string parent,
                                          std::optional<std::string> name, bool isSharedVault)
{
    // The identifier is copied before it is moved into the fields below; taking the name
    // afterwards would read a moved-from string. An empty name that was passed explicitly is kept.
    std::string shownName = name.value_or(id);
    return std::make_shared<const FolderState>(FolderState::Fields{.id = std::move(id),
                                                                   .name = std::move(shownName),
                                                                   .parentID = std::move(parent),
                                                                   .isSharedVault = isSharedVault});
}

std::shared_ptr<const InternetAccountState> account(std::string id, std::string parent,
                                                    std::optional<std::string> name)
{
    std::string shownName = name.value_or(id);
    // Passing a Fields object selects the other overload, which creates the view.
    return account(InternetAccountState::Fields{
        .id = std::move(id), .name = std::move(shownName), .parentID = std::move(parent)});
}

std::shared_ptr<const InternetAccountState> account(InternetAccountState::Fields fields)
{
    return std::make_shared<const InternetAccountState>(std::move(fields));
}

std::shared_ptr<const SecureCodeState> code(std::string id, std::string parent,
                                            std::optional<std::string> name,
                                            std::optional<std::string> note)
{
    std::string shownName = name.value_or(id);
    // The code value is the same for every view built here, so tests can tell these views apart by
    // identifier, name or note.
    return std::make_shared<const SecureCodeState>(SecureCodeState::Fields{
        .id = std::move(id),
        .name = std::move(shownName),
        .parentID = std::move(parent),
        .code = "1234",
        .note = std::move(note)});
}

std::shared_ptr<const ConnectorAccountState> connector(std::string id, std::string parent,
                                                       std::string url, std::string login)
{
    std::string name = id;
    return std::make_shared<const ConnectorAccountState>(
        ConnectorAccountState::Fields{.id = std::move(id),
                                      .name = std::move(name),
                                      .parentID = std::move(parent),
                                      .url = std::move(url),
                                      .login = std::move(login)});
}

DetailedStrength strengthOf(AggStrength agg, std::int64_t duplicates)
{
    return DetailedStrength{agg, duplicates, EntropicStrength::medium};
}

std::string shape(const FolderTree& node)
{
    // The node's own identifier is left out; the caller adds it for sub-folders. With e1 in the
    // node and e2 in sub-folder f1, the inner call returns "e2" and the result is "e1 f1(e2)". An
    // empty sub-folder ends the recursion and appears as "f1()".
    std::string text;
    const auto add = [&text](const std::string& part) {
        if (!text.empty()) text += ' ';
        text += part;
    };
    for (const auto& credential : node.credentials()) add(credential->id());
    for (const FolderTree& subfolder : node.subfolders()) {
        add(subfolder.id() + "(" + shape(subfolder) + ")");
    }
    return text;
}

std::vector<std::string> describeRows(const std::vector<CredentialElementWithDepthAndFoldState>& rows)
{
    std::vector<std::string> described;
    for (const auto& row : rows) {
        // The two marks are independent, so a row with both set would read "0:f1:F:U".
        std::string text = std::to_string(row.depth()) + ":" + row.element().id();
        if (row.isFolded()) text += ":F";
        if (row.isForcedUnfolded()) text += ":U";
        described.push_back(std::move(text));
    }
    return described;
}

}  // namespace tessaly::testing
