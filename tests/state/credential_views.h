#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/strength/detailed_strength.h"
#include "model/views/connector_account_state.h"
#include "model/views/credential_element_with_depth_and_fold_state.h"
#include "model/views/folder_state.h"
#include "model/views/internet_account_state.h"
#include "model/views/secure_code_state.h"
#include "state/folder_tree/folder_tree.h"

namespace tessaly::testing {

// Views named after their identifiers unless a name is given.
std::shared_ptr<const FolderState> folder(std::string id, std::string parent,
                                          std::optional<std::string> name = std::nullopt,
                                          bool isSharedVault = false);
std::shared_ptr<const InternetAccountState> account(std::string id, std::string parent,
                                                    std::optional<std::string> name = std::nullopt);
// With the fields a test needs.
std::shared_ptr<const InternetAccountState> account(InternetAccountState::Fields fields);
std::shared_ptr<const SecureCodeState> code(std::string id, std::string parent,
                                            std::optional<std::string> name = std::nullopt,
                                            std::optional<std::string> note = std::nullopt);
std::shared_ptr<const ConnectorAccountState> connector(std::string id, std::string parent,
                                                       std::string url = "https://partner.test",
                                                       std::string login = "");
DetailedStrength strengthOf(AggStrength agg, std::int64_t duplicates = 0);

// "e1 f1(e2 f2())": the credentials' identifiers, then each sub-folder with its own content,
// in tree order.
std::string shape(const FolderTree& node);
// "0:f1:F" per row: depth, element identifier, "F" when folded, "U" when forced open.
std::vector<std::string> describeRows(const std::vector<CredentialElementWithDepthAndFoldState>& rows);

}  // namespace tessaly::testing
