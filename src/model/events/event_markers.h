#pragma once

#include <string>

#include "core/date_time.h"

// Interfaces that group event kinds for code that treats them alike without a full visitor.
// Reach them from an event with TessalyEvent::getIf<CreationEvent>() and the like.
namespace tessaly {

// The six kinds that create an element under a new identifier: createSecureCode,
// createInternetAccount, createConnectorAccount, createFolder, createIban, createCreditCard.
class CreationEvent {
public:
    virtual const std::string& elId() const = 0;

protected:
    ~CreationEvent() = default;
};

// The 25 kinds that change one attribute of an element or move it (neither
// editInternetAccountPassword nor editConnectorAccountData).
class EditionEvent {
public:
    virtual const std::string& elId() const = 0;
    virtual const DateTime& date() const = 0;

protected:
    ~EditionEvent() = default;
};

// createInternetAccount and editInternetAccountPassword: the kinds that set an account's password.
class InternetAccountHistoryEvent {
public:
    virtual const std::string& elId() const = 0;
    virtual const std::string& pwd() const = 0;
    virtual const DateTime& date() const = 0;

protected:
    ~InternetAccountHistoryEvent() = default;
};

// contactPasswordBackup.
class ContactPasswordBackupEvent {
public:
    virtual const std::string& contactRelationshipID() const = 0;

protected:
    ~ContactPasswordBackupEvent() = default;
};

}  // namespace tessaly
