#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/elements/internet_account_dto.h"
#include "model/elements/secure_code_dto.h"

namespace tessaly {

// A source of fresh element identifiers, called once per identifier it hands out.
using ElementIdSource = std::function<std::string()>;

// Repairs a list in which two elements share an identifier, as older versions could leave it.
// A later element with an identifier already seen is dropped when it is a copy of the first
// one with that identifier (name, code and note equal; the parent is not compared), and kept
// under a fresh identifier from `newId` otherwise. Order is kept.
std::vector<SecureCodeDTO> fixSameIdInSecureCodeList(std::vector<SecureCodeDTO> codes, const ElementIdSource& newId);

// The same for internet accounts, which are copies when name, login, password, note and the
// web addresses (in any order) are equal; parent and one-time-password descriptor are not
// compared.
std::vector<InternetAccountDTO> fixSameIdInInternetAccountList(std::vector<InternetAccountDTO> accounts,
                                                               const ElementIdSource& newId);

}  // namespace tessaly
