#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "core/date_time.h"

// Urgent messages the personal server publishes to every app.

namespace tessaly {

// The message as sent; every key is optional.
struct EmergencyMessageDto {
    std::optional<std::string> publishDate;
    std::optional<std::string> maxDate;
    std::optional<std::string> minVersion;
    std::optional<std::string> maxVersion;
    std::optional<bool> hideAndroid;
    std::optional<bool> hideWindows;
    std::optional<bool> hideIOS;
    std::optional<bool> hideMacOS;
    std::optional<bool> hideLinux;
    std::optional<std::string> link;
    std::optional<std::string> fr;
    std::optional<std::string> en;

    static EmergencyMessageDto fromJson(const boost::json::object& object);
    // The twelve keys, nulls included.
    boost::json::object toJson() const;
    std::string toString() const;

    friend bool operator==(const EmergencyMessageDto&, const EmergencyMessageDto&) = default;
};

// The personal server's reply to the urgent message request.
struct EmergencyMessageResponseDto {
    std::optional<EmergencyMessageDto> emergencyMessageDto;
    double emergencyMessageCheckFrequencyInMinutes = 0;

    static EmergencyMessageResponseDto fromJson(const boost::json::object& object);
    std::string toString() const;

    friend bool operator==(const EmergencyMessageResponseDto&,
                           const EmergencyMessageResponseDto&) = default;
};

// The message as the app uses it.
struct EmergencyMessage {
    using Texts = std::map<std::string, std::string>;

    std::optional<DateTime> publishDate;
    std::optional<DateTime> maxDate;
    std::optional<std::string> minVersion;
    std::optional<std::string> maxVersion;
    std::optional<std::string> link;
    // Exactly "fr" and "en", empty when the reply has no text for the language.
    std::shared_ptr<const Texts> texts;
    bool hideAndroid = false;
    bool hideIOS = false;
    bool hideMacOS = false;
    bool hideWindows = false;
    bool hideLinux = false;

    // Dates that are not ISO 8601 raise FormatException.
    static EmergencyMessage fromDTO(const EmergencyMessageDto& dto);

    // Whether this app shows it: `appVersion` (without build number) within the bounds, both
    // included; `now` at or after the publish date and before the end date; not hidden on
    // Windows. A bound that is not a version raises FormatException.
    bool isShown(std::string_view appVersion, const DateTime& now = DateTime::now()) const;
    // The text for the interface's language code, else the English one.
    const std::string& text(std::string_view languageCode) const;

    // The texts compare as the same object: messages made from two replies are never equal, so
    // every fetch counts as a new message.
    friend bool operator==(const EmergencyMessage&, const EmergencyMessage&) = default;
};

struct EmergencyMessageWithCheckInterval {
    // Present exactly when the reply holds a message.
    std::optional<EmergencyMessage> emergencyMessage;
    double checkIntervalInMinutes = 0;

    static EmergencyMessageWithCheckInterval fromDTO(const EmergencyMessageResponseDto& dto);

    friend bool operator==(const EmergencyMessageWithCheckInterval&,
                           const EmergencyMessageWithCheckInterval&) = default;
};

}  // namespace tessaly
