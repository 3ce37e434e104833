// The stored form of every registered connection kind, held against the
// bytes a known-good build wrote (fixtures/connection-stored-forms.json):
// a new connection, one with every member moved off its default, its
// duplicate, and what reading makes of each stored key left out or given a
// value of the wrong kind. A change of key, key order, default, migration
// or refusal shows here as a difference of text.
//
// After a deliberate change of a stored form, write the file again with
// KESTRIN_WRITE_STORED_FORMS=1 and review the difference.
#include "foundation/StoredFile.h"
#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "TestPaths.h"

#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using Json = stored::Json;

// Put in place of each connection's own random id, so the stored text is the same on every run.
const char* const fixedId = "0D7C2A4E-5B6F-4A81-9C3D-2E1F0A9B8C7D";

std::filesystem::path formsFile() {
    return std::filesystem::path(KESTRIN_SETTINGS_FIXTURES_DIR) / "connection-stored-forms.json";
}

// Identities the test hands out, the same on every run.
QString serialUuid(int serial, bool upper) {
    // Serial 1 becomes 00000000-0000-4000-8000-000000000001. The fixed beginning is how
    // withFreshIdentitiesNamed later tells these from random ids.
    const QString text = QStringLiteral("00000000-0000-4000-8000-%1").arg(serial, 12, 10, QLatin1Char('0'));
    return upper ? text.toUpper() : text;
}

// Values a stored scalar may be moved to, nearest first.
std::vector<Json> alternatives(const Json& value, int& serial) {
    if (value.is_boolean()) return {!value.get<bool>()};
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        // The value 5, for example, gives 6, 4, 1, 2, 0, 3, 9999 and 10. Several are offered
        // because a member may accept only a narrow range.
        std::vector<Json> out{v + 1, v - 1};
        for (const std::int64_t other : {1, 2, 0, 3, 9999})
            if (other != v) out.push_back(other);
        // Doubling is limited to values below 2^32, where it cannot overflow.
        if (v > 3 && v < (std::int64_t(1) << 32)) out.push_back(v * 2);
        return out;
    }
    if (value.is_number_float()) {
        const auto v = value.get<double>();
        return {v + 0.5, v / 2, 0.25, 0.75, v + 7};
    }
    if (value.is_string()) {
        const auto text = QString::fromStdString(value.get<std::string>());
        std::vector<Json> out;
        // For an identity another valid one is tried first, since ordinary text may be refused.
        // The serial grows with each one offered, so no two are alike.
        if (!QUuid::fromString(text).isNull())
            out.push_back(serialUuid(++serial, text == text.toUpper()).toStdString());
        out.push_back(text.toStdString() + " \u00e9 \"7\"");
        out.push_back("7");
        if (!text.isEmpty()) out.push_back("");
        return out;
    }
    // Null does not tell which type the member holds, so one value of each kind is offered.
    if (value.is_null()) return {Json(1), Json(true), Json("7"), Json::array(), Json::object()};
    // Lists and objects have no alternatives of their own; moved() takes them apart instead.
    return {};
}

// The value moved off where it is, part by part, each part to the first
// alternative `takes` accepts; a list whose elements cannot move alone
// loses or gains one.
Json moved(const Json& value, const std::function<bool(const Json&)>& takes, int& serial) {
    if (value.is_object() || value.is_array()) {
        Json result = value;
        if (value.is_object()) {
            for (const auto& item : value.items()) {
                const std::string key = item.key();
                result[key] = moved(
                    item.value(),
                    [&](const Json& candidate) {
                        // The candidate is tried inside the whole object, with the keys already
                        // moved in place, so `takes` judges a complete value at every depth.
                        Json trial = result;
                        trial[key] = candidate;
                        return takes(trial);
                    },
                    serial);
            }
            return result;
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            result[i] = moved(
                value[i],
                [&](const Json& candidate) {
                    Json trial = result;
                    trial[i] = candidate;
                    return takes(trial);
                },
                serial);
        }
        // Changing an element is preferred. Only when none could change does the length: [1, 2] is
        // tried as [1], then as [1, 2, 0], [1, 2, 1] and so on.
        if (result != value) return result;
        std::vector<Json> trials;
        if (!value.empty()) trials.push_back(Json(value.begin(), std::prev(value.end())));
        for (const Json& element : {Json(0), Json(1), Json("7"), Json(true), Json::object()}) {
            Json longer = value;
            longer.push_back(element);
            trials.push_back(std::move(longer));
        }
        for (const auto& trial : trials)
            if (takes(trial)) return trial;
        return value;
    }
    for (const auto& candidate : alternatives(value, serial))
        if (takes(candidate)) return candidate;
    return value;
}

// The identity is replaced in the stored form and read back, so the kind's decode has to accept
// what its encode wrote.
std::shared_ptr<Connection> withFixedIdentity(const ConnectionType& type, const Connection& connection) {
    Json stored = type.encode(connection);
    stored["id"] = fixedId;
    return type.decode(stored);
}

// A connection of the kind with its common settings and every member its
// family describes moved off their defaults.
std::shared_ptr<Connection> everyMemberEdited(ConnectionKind kind, const ConnectionType& type) {
    auto made = ConnectionTypeRegistry::make(kind);
    auto connection = withFixedIdentity(type, *made);
    connection->setEnabled(true);
    connection->setInterface(QStringLiteral("kx0"));
    connection->setHostname(QStringLiteral("192.0.2.44"));
    // The accent and the quotes make the name pass through text encoding and escaping.
    connection->info().setName(QStringLiteral("Desk \u00e9 \"2\""));
    int serial = 0;
    for (const auto& member : type.members()) {
        const Json initial = member.value(*connection);
        const Json set = moved(
            initial,
            [&](const Json& candidate) {
                // A candidate counts only if reading it succeeds and the member then gives back
                // the same value. One that is clamped or normalised on reading is turned down, so
                // the next is tried.
                try {
                    member.read(*connection, candidate);
                } catch (const StoredValueError&) {
                    return false;
                }
                return member.value(*connection) == candidate;
            },
            serial);
        // The trials worked on the connection itself and left the last one tried in it. Reading
        // the chosen value again settles the member, also when nothing was accepted and the
        // initial value is kept.
        member.read(*connection, set);
    }
    // Withdraws delayed reactions to the edits, so none runs after the forms are taken.
    connection->interactionDebouncer().cancel();
    made->interactionDebouncer().cancel();
    return connection;
}

// Identities made afresh (a duplicate's, a default trigger's) read as their
// place in the text.
Json withFreshIdentitiesNamed(const Json& value, int& fresh) {
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& item : value.items()) out[item.key()] = withFreshIdentitiesNamed(item.value(), fresh);
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(withFreshIdentitiesNamed(item, fresh));
        return out;
    }
    if (value.is_string()) {
        const auto text = QString::fromStdString(value.get<std::string>());
        // The fixed id and the serial ones are stable and stay as they are. Other identities are
        // numbered in reading order through the shared counter, and one that occurs twice gets two
        // numbers.
        if (!QUuid::fromString(text).isNull() && text != QLatin1String(fixedId) &&
            !text.startsWith(QStringLiteral("00000000-0000-4000-8000-")))
            return "fresh identity " + std::to_string(++fresh);
    }
    return value;
}

// What reading makes of a stored object: the form it writes back, or the
// refusal.
Json readBack(const ConnectionType& type, const Json& stored) {
    // Three outcomes are told apart: a form written again, a refusal without a reason (null), and
    // a refusal with the error's message. Numbering restarts for each read, so one result does not
    // depend on another.
    try {
        const auto connection = type.decode(stored);
        if (!connection) return Json{{"refused", nullptr}};
        int fresh = 0;
        return withFreshIdentitiesNamed(type.encode(*connection), fresh);
    } catch (const StoredValueError& error) {
        return Json{{"refused", error.what()}};
    }
}

Json formsOf(ConnectionKind kind) {
    const auto type = ConnectionTypeRegistry::type(kind);
    Json forms = Json::object();
    if (!type || !type->encode || !type->decode || !type->members) {
        forms["missing"] = "no stored form";
        return forms;
    }
    const auto made = ConnectionTypeRegistry::make(kind);
    Json madeForm = type->encode(*made);
    madeForm["id"] = fixedId;
    made->interactionDebouncer().cancel();
    int fresh = 0;
    forms["made"] = withFreshIdentitiesNamed(madeForm, fresh);

    const auto edited = everyMemberEdited(kind, *type);
    const Json editedForm = type->encode(*edited);
    fresh = 0;
    forms["edited"] = withFreshIdentitiesNamed(editedForm, fresh);

    const auto copy = ConnectionTypeRegistry::duplicate(*edited);
    Json copyForm = type->encode(*copy);
    // A duplicate has an identity of its own; with the fixed one in its place, the text differs
    // from the edited form only where duplicating changes something else.
    copyForm["id"] = fixedId;
    fresh = 0;
    forms["duplicate"] = withFreshIdentitiesNamed(copyForm, fresh);

    Json reads = Json::object();
    reads["common keys only"] = readBack(*type, Json{{"id", fixedId}, {"name", "Old"}, {"enabled", true}});
    reads["not an object"] = readBack(*type, Json::array());
    // Not wrong for every key: a text is fine for a name, for instance. Such a read simply records
    // the form that was accepted.
    const std::vector<Json> wrongs{Json("x7"), Json(-1), Json(true), Json(nullptr), Json(2.5), Json(1e30),
                                   Json::array(), Json::object()};
    for (const auto& item : editedForm.items()) {
        const std::string key = item.key();
        Json without = editedForm;
        without.erase(key);
        reads[key + " absent"] = readBack(*type, without);
        for (const auto& wrong : wrongs) {
            // A value equal to the present one would only record the unchanged form. With
            // `enabled` true, `true` is skipped and seven replacements remain, under names such as
            // "enabled = null".
            if (wrong == item.value()) continue;
            Json changed = editedForm;
            changed[key] = wrong;
            reads[key + " = " + wrong.dump()] = readBack(*type, changed);
        }
    }
    forms["read"] = reads;
    return forms;
}

Json allForms() {
    Json all = Json::object();
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) all[std::string(caseName(kind))] = formsOf(kind);
    return all;
}

TEST(ConnectionStoredForms, EveryKindWritesAndReadsAsTheKnownGoodBuildDid) {
    const Json now = allForms();
    // Setting the variable at all switches to writing, even to 0. The test is then skipped, so a
    // run that wrote the file does not count as a comparison.
    if (std::getenv("KESTRIN_WRITE_STORED_FORMS")) {
        std::ofstream(formsFile()) << now.dump(2) << '\n';
        GTEST_SKIP() << "written " << formsFile();
    }
    std::ifstream in(formsFile());
    ASSERT_TRUE(in) << formsFile();
    std::stringstream text;
    text << in.rdbuf();
    const Json known = storedfile::parseJson(text.str());
    for (const auto& item : now.items()) {
        SCOPED_TRACE(item.key());
        ASSERT_TRUE(known.contains(item.key())) << "a kind the file does not hold yet";
        const auto& expected = known.at(item.key());
        for (const auto& form : item.value().items()) {
            if (form.key() == "read") continue;
            // Compared as text because JSON equality treats 1 and 1.0 as the same, while a stored
            // file would differ.
            EXPECT_EQ(form.value().dump(), expected.value(form.key(), Json()).dump()) << form.key();
        }
        for (const auto& read : item.value().at("read").items()) {
            // A read the file lacks is reported by name with a placeholder, and the loop goes on
            // to show the other differences.
            const Json* was = stored::find(expected.at("read"), read.key().c_str());
            EXPECT_EQ(read.value().dump(), was ? was->dump() : "(not in the file)") << read.key();
        }
        // The loop only visits reads made now; the size reveals those that exist solely in the
        // file, such as for a key no longer written.
        EXPECT_EQ(item.value().at("read").size(), expected.at("read").size());
    }
    EXPECT_EQ(now.size(), known.size()) << "a kind the file holds is no longer registered";
}

} // namespace
} // namespace kestrin
