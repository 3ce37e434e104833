// The add-widget button with its menu laid open, one group's submenu, and the
// composition form's actions row, in the gallery.
#include "app/AppCoordinator.h"
#include "views/composition/CompositionGalleryFixture.h"
#include "views/composition/CompositionToolbarButtons.h"
#include "views/gallery/GalleryRegistry.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace kestrin {
namespace {

// A screen over its own compositions, put back when it closes.
class ButtonsScreen : public QWidget {
public:
    explicit ButtonsScreen(PortableSettings& document)
        : fixture_(std::make_unique<CompositionGalleryFixture>(document)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
    }
    ~ButtonsScreen() override {
        // The widgets go first, while the compositions they show still exist. Left to the base
        // class, they would be deleted after the fixture member. Only direct children are listed,
        // since each deletes its own children and a nested one would otherwise be deleted twice.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        fixture_.reset();
    }
    CompositionGalleryFixture& fixture() { return *fixture_; }
    // The cast relies on the constructor having installed a QVBoxLayout.
    QVBoxLayout* column() { return static_cast<QVBoxLayout*>(layout()); }

private:
    std::unique_ptr<CompositionGalleryFixture> fixture_;
};

// A pop-up menu drawn in place, as a reviewer would see it opened.
void lay(QMenu* menu, QBoxLayout* into) {
    // The plain widget flag replaces the pop-up window flag; without it the menu would stay a
    // window of its own instead of sitting in the layout.
    menu->setParent(into->parentWidget(), Qt::Widget);
    menu->setFixedSize(menu->sizeHint());
    into->addWidget(menu, 0, Qt::AlignTop);
}

// Constructed during static initialisation; the lambda runs later, once for each screen that is
// asked for.
const GalleryRegistration toolbarButtons{GalleryScreen{
    QStringLiteral("composition-toolbar-buttons"),
    {QStringLiteral("add-widget-menu"), QStringLiteral("add-widget-group"), QStringLiteral("actions-row")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        auto& document = *context.coordinator().portableSettings();
        auto screen = std::make_unique<ButtonsScreen>(document);
        auto composition = screen->fixture().add(QString(), 1920, 1080);
        screen->fixture().activate(composition);
        // This state needs no menu, so it returns before the button is built.
        if (state == QLatin1String("actions-row")) {
            screen->column()->addWidget(new CompositionActionsJumpButton(context.scene(), screen.get()));
            screen->column()->addStretch(1);
            return screen;
        }
        auto* button = new AddWidgetButton(context.scene(), document, composition.get(), screen.get());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        screen->column()->addWidget(button, 0, Qt::AlignLeft);
        auto* menus = new QHBoxLayout;
        menus->setSpacing(4);
        screen->column()->addLayout(menus, 1);
        if (state == QLatin1String("add-widget-group")) {
            // The lighting section's first group, beside the menu that holds it.
            QAction* cue = button->entry(WidgetKind::eosCue);
            // An item's parent is the menu that created it, so the cue's parent is the submenu to
            // lay open.
            auto* group = cue ? qobject_cast<QMenu*>(cue->parent()) : nullptr;
            auto* top = new QMenu(screen.get());
            for (QAction* action : button->kindsMenu()->actions()) {
                // Adding an action to a second menu shares it without taking ownership, so the
                // button's own menu stays complete. The copy ends with the entry that opens the
                // group.
                top->addAction(action);
                if (action->menu() == group) break;
            }
            lay(top, menus);
            if (group) {
                auto* open = new QMenu(screen.get());
                open->addActions(group->actions());
                lay(open, menus);
            }
        } else {
            lay(button->kindsMenu(), menus);
        }
        menus->addStretch(1);
        return screen;
    },
    QSize(420, 720),
}};

} // namespace
} // namespace kestrin
