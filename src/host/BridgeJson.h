#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace kolibra {

/** JSON as the command bridge carries it: objects keep their keys in the order they were written. */
using Json = nlohmann::ordered_json;

inline Json toJson(const QString& text) {
    return Json(text.toStdString());
}

inline QString fromJsonText(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

} // namespace kolibra
