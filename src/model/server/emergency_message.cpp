/*
 * Turns the personal server's urgent message reply into the form the interface asks.
 * EmergencyMessageResponseDto::fromJson reads the JSON and keeps dates as text;
 * EmergencyMessageWithCheckInterval::fromDTO then converts it, and there the dates are parsed and
 * missing flags become false. isShown and text work on the converted message, so a bad date
 * surfaces at conversion, a bad version bound when isShown reaches it.
 */
#include "model/server/emergency_message.h"

#include "core/json_read.h"
#include "core/json_write.h"
#include "core/version_compare.h"

namespace tessaly {

namespace {

std::string show(const std::optional<std::string>& value)
{
    return value ? *value : "null";
}

std::string show(const std::optional<bool>& value)
{
    return value ? (*value ? "true" : "false") : "null";
}

// A missing date stays absent, which isShown takes as no limit on that side.
std::optional<DateTime> parseDate(const std::optional<std::string>& text)
{
    return text ? std::optional<DateTime>(DateTime::parse(*text)) : std::nullopt;
}

}  // namespace

EmergencyMessageDto EmergencyMessageDto::fromJson(const boost::json::object& object)
{
    // The values fill the members by position, so their order must follow the struct's
    // declaration: two swapped flags or texts would still compile and land in the wrong members.
    return {
        json::readOptional<json::Text>(object, "publishDate"),
        json::readOptional<json::Text>(object, "maxDate"),
        json::readOptional<json::Text>(object, "minVersion"),
        json::readOptional<json::Text>(object, "maxVersion"),
        json::readOptional<json::Boolean>(object, "hideAndroid"),
        json::readOptional<json::Boolean>(object, "hideWindows"),
        json::readOptional<json::Boolean>(object, "hideIOS"),
        json::readOptional<json::Boolean>(object, "hideMacOS"),
        json::readOptional<json::Boolean>(object, "hideLinux"),
        json::readOptional<json::Text>(object, "link"),
        json::readOptional<json::Text>(object, "fr"),
        json::readOptional<json::Text>(object, "en"),
    };
}

boost::json::object EmergencyMessageDto::toJson() const
{
    boost::json::object out;
    out["publishDate"] = json::toValue(publishDate);
    out["maxDate"] = json::toValue(maxDate);
    out["minVersion"] = json::toValue(minVersion);
    out["maxVersion"] = json::toValue(maxVersion);
    out["hideAndroid"] = json::toValue(hideAndroid);
    out["hideWindows"] = json::toValue(hideWindows);
    out["hideIOS"] = json::toValue(hideIOS);
    out["hideMacOS"] = json::toValue(hideMacOS);
    out["hideLinux"] = json::toValue(hideLinux);
    out["link"] = json::toValue(link);
    out["fr"] = json::toValue(fr);
    out["en"] = json::toValue(en);
    return out;
}

std::string EmergencyMessageDto::toString() const
{
    return "EmergencyMessageDto(publishDate: " + show(publishDate) + ", maxDate: " + show(maxDate) +
           ", minVersion: " + show(minVersion) + ", maxVersion: " + show(maxVersion) +
           ", hideAndroid: " + show(hideAndroid) + ", hideWindows: " + show(hideWindows) +
           ", hideIOS: " + show(hideIOS) + ", hideMacOS: " + show(hideMacOS) +
           ", hideLinux: " + show(hideLinux) + ", link: " + show(link) + ", fr: " + show(fr) +
           ", en: " + show(en) + ")";
}

EmergencyMessageResponseDto EmergencyMessageResponseDto::fromJson(const boost::json::object& object)
{
    // The message may be missing, but the check frequency is required; it is read as an integer,
    // then widened to the double the struct holds.
    return {
        json::readOptional<json::Record<EmergencyMessageDto>>(object, "emergencyMessage"),
        static_cast<double>(
            json::read<json::Integer>(object, "emergencyMessageCheckFrequencyMinutes")),
    };
}

std::string EmergencyMessageResponseDto::toString() const
{
    return "EmergencyMessageResponseDto(emergencyMessageDto: " +
           (emergencyMessageDto ? emergencyMessageDto->toString() : std::string("null")) +
           ", emergencyMessageCheckFrequencyInMinutes: " +
           json::serialize(boost::json::value(emergencyMessageCheckFrequencyInMinutes)) + ")";
}

EmergencyMessage EmergencyMessage::fromDTO(const EmergencyMessageDto& dto)
{
    EmergencyMessage message;
    message.publishDate = parseDate(dto.publishDate);
    message.maxDate = parseDate(dto.maxDate);
    message.minVersion = dto.minVersion;
    message.maxVersion = dto.maxVersion;
    message.link = dto.link;
    // Each call builds its own map, while copies of one message share it and so still compare
    // equal. Both keys are put in even when their text is missing.
    message.texts = std::make_shared<const Texts>(
        Texts{{"fr", dto.fr.value_or(std::string())}, {"en", dto.en.value_or(std::string())}});
    message.hideAndroid = dto.hideAndroid.value_or(false);
    message.hideIOS = dto.hideIOS.value_or(false);
    message.hideMacOS = dto.hideMacOS.value_or(false);
    message.hideWindows = dto.hideWindows.value_or(false);
    message.hideLinux = dto.hideLinux.value_or(false);
    return message;
}

bool EmergencyMessage::isShown(std::string_view appVersion, const DateTime& now) const
{
    // Comes before the version checks, so a message hidden here never has its bounds parsed.
    if (hideWindows) {
        return false;
    }
    if (minVersion && isVersionLowerThan(appVersion, *minVersion)) {
        return false;
    }
    // The arguments are swapped to test for "above the maximum": with a maximum of 2.4.0, version
    // 2.4.0 passes and 2.4.1 is hidden.
    if (maxVersion && isVersionLowerThan(*maxVersion, appVersion)) {
        return false;
    }
    if (publishDate && now.isBefore(*publishDate)) {
        return false;
    }
    // Without an end date the message stays shown; at the exact end date it is already hidden.
    return !maxDate || now.isBefore(*maxDate);
}

const std::string& EmergencyMessage::text(std::string_view languageCode) const
{
    // Static, since the method returns a reference that must outlive the call.
    static const std::string kNone;
    if (!texts) {
        return kNone;
    }
    // Only a missing key leads to English: "de" gives the English text, while "fr" without a text
    // gives its empty entry.
    const auto entry = texts->find(std::string(languageCode));
    if (entry != texts->end()) {
        return entry->second;
    }
    const auto english = texts->find("en");
    return english != texts->end() ? english->second : kNone;
}

EmergencyMessageWithCheckInterval EmergencyMessageWithCheckInterval::fromDTO(
    const EmergencyMessageResponseDto& dto)
{
    // The explicit optional gives both branches of the conditional one type.
    return {
        dto.emergencyMessageDto
            ? std::optional<EmergencyMessage>(EmergencyMessage::fromDTO(*dto.emergencyMessageDto))
            : std::nullopt,
        dto.emergencyMessageCheckFrequencyInMinutes,
    };
}

}  // namespace tessaly
