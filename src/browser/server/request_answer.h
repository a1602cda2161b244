#pragma once

#include <string>
#include <variant>

#include <boost/json/object.hpp>

namespace tessaly {

// What the request dispatcher answers: a JSON object, or the compact JSON text of one that was
// written straight away. A vault's list is megabytes of text: carried as text, it is never built
// as a tree on the way to the socket, nor parsed back, nor written a second time.
class RequestAnswer {
public:
    RequestAnswer(boost::json::object object = {}) : m_answer(std::move(object)) {}
    // `compactJson` must be the json::serialize text of an object.
    static RequestAnswer fromCompactJson(std::string compactJson);

    // The compact JSON text; the answer is left empty.
    std::string takeCompactJson();
    // The answer as an object, parsed when it came as text.
    boost::json::object toObject() const;

private:
    std::variant<boost::json::object, std::string> m_answer;
};

}  // namespace tessaly
