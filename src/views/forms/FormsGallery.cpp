// The form kit's sheet in the gallery: every row of the kit over fixture
// objects, in each state a row can be in.
#include "models/network/NetworkModel.h"
#include "views/forms/CustomComponentEditorHorizontal.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/StepperRow.h"
#include "views/gallery/GalleryRegistry.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrin {
namespace {

// One edited object of the sheet.
struct Item {
    QString name;
    QString text;
    QString host;
    std::int64_t digits = 0;
    std::int64_t universe = 1;
    std::int64_t identifier = 1;
    bool identifierEnabled = false;
    StoredColor color{1, 1, 1, 1};
    QString interface;
};

using Items = std::vector<std::shared_ptr<Item>>;

template <class T, class Member>
MultiBinding<T> bindAll(const Items& items, Member member) {
    return MultiBinding<T>::over(
        items, [member](const Item& item) { return item.*member; },
        [member](Item& item, const T& value) { item.*member = value; });
}

template <class T, class Member>
Binding<T> bindOne(const std::shared_ptr<Item>& item, Member member) {
    return {[item, member] { return (*item).*member; }, [item, member](const T& value) { (*item).*member = value; }};
}

Items fixture(const QString& state) {
    Items items;
    const auto add = [&](QString name, QString text, QString host, std::int64_t digits, std::int64_t universe,
                         StoredColor color, QString interface) {
        auto item = std::make_shared<Item>();
        item->name = std::move(name);
        item->text = std::move(text);
        item->host = std::move(host);
        item->digits = digits;
        item->universe = universe;
        item->identifier = 7;
        item->identifierEnabled = true;
        item->color = color;
        item->interface = std::move(interface);
        items.push_back(item);
    };
    if (state == QLatin1String("empty")) return items;
    if (state == QLatin1String("mixed")) {
        add("Cue", "Go\nStandby", "10.77.0.9", 3, 901, {1, 0, 0, 1}, "");
        add("Cue list", "Hold", "10.77.0.10", 5, 902, {0, 0, 1, 1}, "eth70");
        return items;
    }
    if (state == QLatin1String("many")) {
        // A hundred selected objects, one of them different.
        for (int i = 0; i < 100; ++i)
            add("Cue", "Go", "10.77.0.9", 3, 901, {1, 0.5, 0, 1}, i == 99 ? "wlan0" : "eth70");
        items.back()->name = "Cue 100";
        items.back()->digits = 4;
        return items;
    }
    if (state == QLatin1String("long-rtl") || state == QLatin1String("right-to-left")) {
        add(QStringLiteral("A cue label long enough to run past the edge of its field <b>and</b> on"),
            QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\n\u0645\u0631\u062D\u0628\u0627"),
            QStringLiteral("\u05DE\u05E1\u05D5\u05E3.example"), 12, 63999, {0.2, 0.6, 0.3, 0.5},
            QStringLiteral("enp0s31f6-with-a-long-name"));
        return items;
    }
    add("Cue", "Go", "10.77.0.9", 3, 901, {1, 0.5, 0, 1}, state == QLatin1String("errors") ? "gone0" : "eth70");
    return items;
}

std::optional<LocalizedStringResource> hostRefusal(const QString& text) {
    if (text.contains(QLatin1Char(' ')))
        return LocalizedStringResource{"FORMS_GALLERY_HOST_REFUSAL", QStringLiteral("A host name has no spaces."), {}};
    return std::nullopt;
}

// The sheet: it owns its fixture objects.
class FormsSheet : public QWidget {
public:
    FormsSheet(NetworkModel& network, const QString& state) : items_(fixture(state)) {
        std::vector<NetworkInterface> interfaces(2);
        interfaces[0].name = "eth70";
        interfaces[0].address = "10.77.0.1";
        interfaces[0].broadcastAddress = "10.77.0.255";
        interfaces[1].name = "wlan0";
        interfaces[1].address = "10.77.1.1";
        network.setInterfaces(interfaces);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* section = new FormSection(QStringLiteral("Form kit: %1").arg(state), this);
        layout->addWidget(section);
        layout->addStretch(1);

        section->addRow(new FormLabeledMultiTextView(std::nullopt, QStringLiteral("Name"), QStringLiteral("Cue label"),
                                                     false, bindAll<QString>(items_, &Item::name)));
        section->addRow(new FormLabeledMultiTextView(std::nullopt, QStringLiteral("Text"), QString(), true,
                                                     bindAll<QString>(items_, &Item::text)));
        section->addRow(new MultiStepperRow(QStringLiteral("Digits"), QStringLiteral("3"), KeyboardHint::numberPad,
                                            bindAll<std::int64_t>(items_, &Item::digits), 1, 12, IntegerFormatter(1, 12)));
        auto* host = new MultiTextField(QStringLiteral("Host"), bindAll<QString>(items_, &Item::host),
                                        QStringLiteral("Host name or address"));
        host->setValidator(hostRefusal);
        auto* hostRow = new CaptionedRow(QStringLiteral("Host"),
                                         LocalizedStringResource{"FORMS_GALLERY_HOST_CAPTION",
                                                                 QStringLiteral("The console's address on the show network."),
                                                                 {}},
                                         state != QLatin1String("errors"), host);
        section->addRow(hostRow);
        section->addRow(new AdaptiveLabeledContent(
            labelMarkingMixed(QStringLiteral("Colour"), bindAll<StoredColor>(items_, &Item::color)),
            new MultiColorPicker(QString(), bindAll<StoredColor>(items_, &Item::color), true)));

        MultiValueTextField* universeField = nullptr;
        if (!items_.empty()) {
            const auto& first = items_.front();
            auto* universe = new StepperRow(QStringLiteral("Universe"), QStringLiteral("1"),
                                            bindOne<std::int64_t>(first, &Item::universe), 1, 63999,
                                            IntegerFormatter(1, 63999));
            universeField = universe->field();
            section->addRow(universe);
            StepperRowOptions options;
            options.toggleValue = bindOne<bool>(first, &Item::identifierEnabled);
            options.caption = LocalizedStringResource{"FORMS_GALLERY_IDENTIFIER_CAPTION",
                                                      QStringLiteral("Sent with every OSC action."), {}};
            section->addRow(new StepperRow(QStringLiteral("OSC identifier"), QStringLiteral("1"),
                                           bindOne<std::int64_t>(first, &Item::identifier), 1, 999,
                                           IntegerFormatter(1, 999), options));
            section->addRow(new NetworkInterfaceRow(network, bindOne<QString>(first, &Item::interface),
                                                    [first] { return interfaceLabel(first->interface); }));
        }
        auto* chips = new CustomComponentEditorHorizontal;
        chips->isRemovable = [](const CustomComponent& component) { return component.value != 1; };
        std::vector<CustomComponent> components;
        if (state != QLatin1String("empty")) {
            components = {{1, QStringLiteral("Show")}, {2, QStringLiteral("-")}, {3, QStringLiteral("Date")}};
            if (state == QLatin1String("long-rtl") || state == QLatin1String("right-to-left")) components.push_back({4, QStringLiteral("\u05EA\u05D0\u05E8\u05D9\u05DA")});
            if (state == QLatin1String("many")) {
                for (std::int64_t i = 4; i < 16; ++i) components.push_back({i, QStringLiteral("Piece %1").arg(i)});
            }
        }
        chips->setLayout(CustomComponentEditorHorizontal::blocks(components));
        section->addRow(new AdaptiveLabeledContent(QStringLiteral("File name"), chips));

        if (state == QLatin1String("errors")) {
            // What the operator typed and the fields refused.
            host->lineEdit()->setText(QStringLiteral("desk 2"));
            Q_EMIT host->lineEdit()->textEdited(host->lineEdit()->text());
            if (universeField) {
                universeField->lineEdit()->setText(QStringLiteral("70000"));
                universeField->lineEdit()->setModified(true);
                universeField->commit();
            }
        }
        if (state == QLatin1String("disabled")) section->setEnabled(false);
        // A right-to-left language lays the whole sheet out mirrored.
        if (state == QLatin1String("right-to-left")) setLayoutDirection(Qt::RightToLeft);
    }
    QSize sizeHint() const override { return {560, QWidget::sizeHint().height()}; }

private:
    Items items_;
};

const GalleryRegistration forms{GalleryScreen{
    QStringLiteral("forms"),
    {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("many"), QStringLiteral("empty"),
     QStringLiteral("long-rtl"), QStringLiteral("right-to-left"),
     QStringLiteral("errors"), QStringLiteral("disabled")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<FormsSheet>(context.networkModel(), state);
    },
    {},
}};

// The entries of the interface popover as its list draws them: the default
// entry, a chosen interface, one without addresses and a long name, in the
// popover's 260-point width.
const GalleryRegistration interfaceEntries{GalleryScreen{
    QStringLiteral("network-interface-entries"),
    {QStringLiteral("interface-chosen"), QStringLiteral("default-chosen")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        auto sheet = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(sheet.get());
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(4);
        const auto interface = [](const char* name, std::optional<std::string> address,
                                  std::optional<std::string> broadcast) {
            NetworkInterface entry;
            entry.name = name;
            entry.address = std::move(address);
            entry.broadcastAddress = std::move(broadcast);
            return std::optional<NetworkInterface>(entry);
        };
        const std::vector<std::optional<NetworkInterface>> entries{
            std::nullopt, interface("eth70", "10.77.0.1", "10.77.0.255"), interface("wlan0", std::nullopt, std::nullopt),
            interface("enx00e04c68012345678-with-a-name-longer-than-the-popover", "192.0.2.2", "192.0.2.255")};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto* view = new NetworkInterfaceView(entries[i], sheet.get());
            view->setChosen(state == QLatin1String("default-chosen") ? i == 0 : i == 1);
            column->addWidget(view);
        }
        column->addStretch(1);
        return sheet;
    },
    QSize(260, 240),
}};

} // namespace
} // namespace kestrin
