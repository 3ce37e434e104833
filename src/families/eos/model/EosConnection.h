#pragma once

#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"
#include "models/network/cuephoto/CuePhotoCueListTrigger.h"
#include "models/network/cuephoto/CuePhotoFileName.h"
#include "models/network/cuephoto/CuePhotoTags.h"
#include "models/network/transport/OSCStreamFraming.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

namespace EosDiscovery {
struct Console;
}
template <class C>
class ConnectionFields;

// The settings of one ETC Eos console connection: where the console is, how
// the two OSC links talk to it, which cue lists are followed and the cue
// photo options. Main thread, as every connection. Make one with
// makeEosConnection (or decode), which links the status record and the
// triggers back to it.
class EosConnection : public DescribedConnection<EosConnection, Connection> {
public:
    static constexpr const char* storedName = "EosConnection";
    // How the main link talks to the console; stored as 1 and 2.
    enum class Method { tcpRfrEmulation = 1, tcpThirdParty = 2 };
    static constexpr std::uint16_t controlsPort = 3032;
    static constexpr const char* defaultHostname = "10.101.90.1";

    EosConnection();
    ConnectionKind kind() const override { return ConnectionKind::eos; }
    // Both links dial the host: without one there is nothing to dial.
    std::optional<LocalizedStringResource> hostnameRefusal(const QString& hostname) const override;

    // Each setter stores a changed value and hands the edit to the document.
    Method method() const { return method_; }
    void setMethod(Method method) { assign(method_, method); }
    // Framing of the controls link; the main link's follows the method.
    OSCStreamFraming streamFraming() const { return streamFraming_; }
    void setStreamFraming(OSCStreamFraming framing) { assign(streamFraming_, framing); }
    // Ascending, without repeats when set from the text.
    const std::vector<std::int64_t>& cueLists() const { return cueLists_; }
    void setCueLists(const std::vector<std::int64_t>& cueLists) { assign(cueLists_, cueLists); }
    // The cue-list field as typed: every digit run is a list ("5-8" is 5 and
    // 8); the triggers follow the lists it names.
    const QString& cueListsString() const { return cueListsString_; }
    void setCueListsString(const QString& text);
    bool cuePhotoEnabled() const { return cuePhotoEnabled_; }
    void setCuePhotoEnabled(bool enabled);
    const std::vector<CuePhotoFileNameComponent>& cuePhotoFileNameComponents() const { return components_; }
    void setCuePhotoFileNameComponents(const std::vector<CuePhotoFileNameComponent>& components) {
        assign(components_, components);
    }
    void appendCuePhotoFileNameComponent(CuePhotoFileNameComponent component);
    const std::vector<std::shared_ptr<CuePhotoCueListTrigger>>& cuePhotoCueListTriggers() const { return triggers_; }
    // Delivers the edit only when the sequence of trigger ids changed.
    void setCuePhotoCueListTriggers(std::vector<std::shared_ptr<CuePhotoCueListTrigger>> triggers);
    // The first trigger of that list; none when the list takes no photos.
    std::shared_ptr<CuePhotoCueListTrigger> cuePhotoTrigger(std::int64_t cueList) const;

    // The name of one cue photo, without extension; empty without a document.
    // The show's name and number come from the caller (the document's recording settings).
    QString cuePhotoFileName(const CuePhotoNameSource& show, std::int64_t listNumber, const QString& cueNumber,
                             CuePhotoCueListTrigger::Action action, const QDateTime& date) const;

    // What the recording model is asked for when a cue event fires: none when
    // cue photos are off, the list has no trigger, the first trigger of the
    // list does not fire on this event, or there is no document.
    struct CuePhotoRequest {
        QString fileName;
        CuePhotoTags tags;
        QString description; // "1 / 12 Execute"
    };
    std::optional<CuePhotoRequest> cuePhotoRequest(const CuePhotoNameSource& show, std::int64_t listNumber,
                                                   const QString& cueNumber, CuePhotoCueListTrigger::Action action,
                                                   const QDateTime& captureDate) const;

    // Takes over a found console's name, interface, host and the method its
    // version calls for, each through its setter (an unchanged value delivers
    // nothing). Defined with the discovery.
    void apply(const EosDiscovery::Console& console);

    // Port and framing of the main link, fixed by the method.
    static std::uint16_t mainPort(Method method);
    static OSCStreamFraming mainFraming(Method method);

    // The stored members after the common ones, in their key order. Reading
    // refuses a required key missing or mistyped, or a cue list that repeats;
    // a duplicate has fresh triggers.
    static const ConnectionFields<EosConnection>& fields();

private:
    friend class DescribedConnection<EosConnection, Connection>;
    // The status record and the triggers link back to their owner.
    static void linkOwner(const std::shared_ptr<EosConnection>& connection);

    Method method_ = Method::tcpRfrEmulation;
    OSCStreamFraming streamFraming_ = OSCStreamFraming::slip;
    std::vector<std::int64_t> cueLists_{1};
    QString cueListsString_ = QStringLiteral("1");
    bool cuePhotoEnabled_ = false;
    std::vector<CuePhotoFileNameComponent> components_ = defaultCuePhotoFileNameComponents();
    std::vector<std::shared_ptr<CuePhotoCueListTrigger>> triggers_;
};

// The localized label of a method.
QString label(EosConnection::Method method);

// A new connection with the defaults: disabled, the default console address,
// cue list 1 with its trigger.
std::shared_ptr<EosConnection> makeEosConnection();

} // namespace kestrin
