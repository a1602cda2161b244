/*
 * Holds an answer as an object or as its compact text, and converts only when the form asked for
 * is not the one held.
 */
#include "browser/server/request_answer.h"

#include <utility>

#include "core/json_read.h"
#include "core/json_write.h"

namespace tessaly {

RequestAnswer RequestAnswer::fromCompactJson(std::string compactJson)
{
    RequestAnswer answer;
    answer.m_answer = std::move(compactJson);
    return answer;
}

std::string RequestAnswer::takeCompactJson()
{
    std::string text = std::holds_alternative<std::string>(m_answer) ? std::move(std::get<std::string>(m_answer))
                                                                      : json::serialize(std::get<boost::json::object>(m_answer));
    // Replaces the moved-from text, so that a second take gives "{}" rather than whatever the move
    // left behind.
    m_answer = boost::json::object();
    return text;
}

boost::json::object RequestAnswer::toObject() const
{
    if (const auto* text = std::get_if<std::string>(&m_answer)) return json::parseObject(*text);
    return std::get<boost::json::object>(m_answer);
}

}  // namespace tessaly
