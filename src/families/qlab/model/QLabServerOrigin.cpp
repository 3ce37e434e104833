#include "families/qlab/model/QLabServerOrigin.h"

#include <fmt/format.h>

namespace kestrin {

std::string QLabServerOrigin::description() const {
    if (kind == Kind::manual) return fmt::format("manual(host: \"{}\", port: {})", host.toStdString(), port);
    return fmt::format("discovered(name: \"{}\")", name.toStdString());
}

stored::Json QLabServerOrigin::encode() const {
    stored::Json object = stored::Json::object();
    if (kind == Kind::manual) {
        object["origin"] = "manual";
        object["host"] = host.toStdString();
        object["port"] = static_cast<std::int64_t>(port);
    } else {
        object["origin"] = "discovered";
        object["name"] = name.toStdString();
    }
    return object;
}

QLabServerOrigin QLabServerOrigin::decode(const stored::Json& json) {
    stored::toObject(json, "workspaceId.origin");
    const auto origin = stored::toString(stored::require(json, "origin"), "origin");
    if (origin == "discovered")
        return discovered(QString::fromStdString(stored::toString(stored::require(json, "name"), "name")));
    if (origin == "manual") {
        auto host = QString::fromStdString(stored::toString(stored::require(json, "host"), "host"));
        const auto port = stored::toInteger(stored::require(json, "port"), "port", 0, 65535);
        return manual(std::move(host), static_cast<std::uint16_t>(port));
    }
    throw StoredValueError("origin: is neither manual nor discovered");
}

} // namespace kestrin
