/*
 * Builds the settings form of one grandMA3 connection and registers it for that connection kind.
 * Operator edits of version and prefix go straight to the connection, whose settingsChanged signal
 * leads back to refresh(), which brings the host row, version picker, prefix field and caption in
 * line with the stored values. The prefix caption is worked out apart from the form, from the
 * prefix and the version together.
 */
#include "families/ma3/views/MA3ConnectionEditor.h"

#include "families/ma3/model/MA3Connection.h"
#include "families/ma3/model/MA3Texts.h"
#include "views/actions/ActionsButtons.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/settings/SettingsPages.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kestrin {

namespace {
using Method = MA3Connection::Method;
} // namespace

QString ma3PathHint(MA3Version version) {
    switch (version) {
    case MA3Version::v211_X: return QStringLiteral("13.13.1.6.X");
    case MA3Version::v221_X: return QStringLiteral("14.14.1.6.X");
    case MA3Version::v250_X: return QStringLiteral("14.14.1.7.X");
    }
    // Reached only for a value outside the enumerators; it answers with the same path as v250_X.
    // The switch has no default label, so compilers that check enum switches can point out a newly
    // added version.
    return QStringLiteral("14.14.1.7.X");
}

// The caption quotes the prefix as validation returns it, not the raw argument. An empty prefix
// counts as valid and still gets a path hint; invalid and reserved ones get a warning without a
// path.
MA3PrefixCaption ma3PrefixCaption(const QString& prefix, MA3Version version) {
    const auto checked = MA3Prefix::validating(prefix);
    switch (checked.kind()) {
    case MA3Prefix::Case::valid: return {Texts::connectionMa3OscPrefixValidInfo(checked.prefix(), ma3PathHint(version)), true};
    case MA3Prefix::Case::empty: return {Texts::connectionMa3OscPrefixNoneInfo(ma3PathHint(version)), true};
    case MA3Prefix::Case::invalid:
        return {LocalizedStringResource::plain("CONNECTION_MA3_OSC_PREFIX_INVALID_WARNING"), false};
    case MA3Prefix::Case::reserved:
        return {LocalizedStringResource::plain("CONNECTION_MA3_OSC_PREFIX_ACTIONS_WARNING"), false};
    }
    return {LocalizedStringResource::plain("CONNECTION_MA3_OSC_PREFIX_INVALID_WARNING"), false};
}

MA3ConnectionEditor::MA3ConnectionEditor(MA3Connection& connection, SceneViewModel* scene, QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("ma3ConnectionEditor"), parent), connection_(&connection) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    // ---- Transport ----
    auto* transport = new FormSection(QString(), this);
    transport->setObjectName(QStringLiteral("transportSection"));
    // The form cannot change how the console reaches us: the console sends
    // and the program listens, whatever method the show file names.
    method_ = new ConnectionValueRow(localized("CONNECTION_MA3_METHOD_LABEL"), localized("CONNECTION_COMMON_UDP_SERVER"));
    method_->setObjectName(QStringLiteral("methodRow"));
    transport->addRow(method_);
    host_ = new ConnectionHostRow(connection, localized("CONNECTION_COMMON_IP_HOST_CONSOLE_PLACEHOLDER"));
    transport->addRow(host_);
    ConnectionForm form(connection, MA3Connection::fields().formFields());
    port_ = form.number("port", QStringLiteral("portField"));
    transport->addRow(port_);
    // Without a scene there is no jump row, and the maker may return none as well, so
    // actionsJump() can be null.
    if (scene) {
        actionsJump_ = makeActionsJumpRow(connection.kind(), *scene);
        if (actionsJump_) transport->addRow(actionsJump_);
    }
    addSection(transport);

    // ---- Console ----
    auto* console = new FormSection(QString(), this);
    console->setObjectName(QStringLiteral("consoleSection"));
    version_ = new QComboBox;
    version_->setObjectName(QStringLiteral("ma3VersionPicker"));
    version_->setAccessibleName(localized("CONNECTION_MA3_VERSION_LABEL"));
    // The console's own numbering, not translated.
    for (const auto version : allMA3Versions()) version_->addItem(label(version), static_cast<int>(version));
    // The activated signal comes from an operator's choice only, not from setCurrentIndex, so
    // refresh() can move the picker without writing the version back to the connection.
    connect(version_, &QComboBox::activated, this, [this](int index) {
        if (!connection_ || index < 0) return;
        // Each item carries its version's raw value, so the order of the items does not matter
        // here. A raw value that maps to no version writes nothing, and the refresh after it
        // returns the picker to the stored version.
        if (const auto version = ma3VersionFromRaw(version_->itemData(index).toInt())) connection_->setVersion(*version);
        refresh();
    });
    versionRow_ = new CaptionedRow(localized("CONNECTION_MA3_VERSION_LABEL"),
                                   LocalizedStringResource::plain("CONNECTION_MA3_VERSION_INFO"), true, version_);
    versionRow_->setObjectName(QStringLiteral("versionRow"));
    console->addRow(versionRow_);

    prefix_ = new MultiTextField(localized("CONNECTION_MA3_PREFIX_LABEL"),
                                 MultiBinding<QString>::single(bindConnection<QString>(
                                     connection, [](MA3Connection& c) { return c.prefix(); },
                                     [](MA3Connection& c, const QString& prefix) { c.setPrefix(prefix); })),
                                 localized("CONNECTION_MA3_PREFIX_PLACEHOLDER"));
    prefix_->setObjectName(QStringLiteral("ma3PrefixField"));
    // The row starts without a caption; the refresh() at the end of the constructor supplies it,
    // since it depends on the current prefix and version.
    prefixRow_ = new CaptionedRow(localized("CONNECTION_MA3_PREFIX_LABEL"), std::nullopt, true, prefix_);
    prefixRow_->setObjectName(QStringLiteral("prefixRow"));
    console->addRow(prefixRow_);
    addSection(console);

    // Connected before the first refresh(), so later changes made elsewhere, such as by another
    // editor, also reach the rows.
    connect(&connection, &ConnectionBase::settingsChanged, this, &MA3ConnectionEditor::refresh);
    refresh();
}

void MA3ConnectionEditor::refresh() {
    // The connection is held by a QPointer, which turns null once the connection is destroyed; the
    // form may outlive it.
    if (!connection_) return;
    const auto method = connection_->method();
    // Hidden, the host is kept.
    host_->setVisible(method == Method::tcp);
    // If no item carries the stored version, findData gives -1, and setting that index leaves the
    // picker with nothing selected.
    const int index = version_->findData(static_cast<int>(connection_->version()));
    if (version_->currentIndex() != index) {
        // Keeps the picker's index signals from going out for a change that came from the
        // connection and not from the operator.
        const QSignalBlocker blocker(version_);
        version_->setCurrentIndex(index);
    }
    prefix_->refresh();
    // A change of version alone also changes this text: moving from v211_X to v221_X turns the
    // hint from 13.13.1.6.X into 14.14.1.6.X under the same prefix.
    const auto caption = ma3PrefixCaption(connection_->prefix(), connection_->version());
    prefixRow_->setCaption(caption.text);
    prefixRow_->setValid(caption.valid);
}

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::ma3, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        // The registry hands over the base type; a connection of another class gets no editor, so
        // callers receive null.
        auto* ma3 = dynamic_cast<MA3Connection*>(&connection);
        if (!ma3) return nullptr;
        return new MA3ConnectionEditor(*ma3, &context.scene, parent);
    });
} // namespace

} // namespace kestrin
