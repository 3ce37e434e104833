// A kind's editor as the widgets page makes it, over the real settings
// document with a live composition model.
#pragma once

#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/WidgetInspector.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

namespace kestrin::test {

class WidgetEditorFixture : public TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        document = PortableSettings::makeDefault();
        document->setDeviceSettings(&device);
        // Connections are added only to a document an application runs.
        document->setNetworkModel(&network);
        model = CompositionModel::make(nullptr, document.get());
        document->setCompositionModel(model);
        composition = document->compositions().at(1);
        document->activateComposition(composition->id(), std::nullopt);
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        context = std::make_unique<WidgetInspectorContext>(WidgetInspectorContext{*scene, *document, {}, {}});
    }
    void TearDown() override {
        inspector.reset();
        detail.reset();
        drainWidgetQueue();
        TempFolder::TearDown();
    }
    template <class W>
    std::vector<std::shared_ptr<W>> added(std::size_t count) {
        std::vector<std::shared_ptr<W>> out;
        for (std::size_t i = 0; i < count; ++i) {
            auto widget = std::dynamic_pointer_cast<W>(composition->addWidget(W::staticKind));
            EXPECT_TRUE(widget);
            out.push_back(widget);
        }
        return out;
    }
    void settle() {
        using namespace std::chrono_literals;
        spinFor(WidgetCommon::interactionInterval + 100ms);
        device.setNeedsSave(false);
    }
    template <class Editor>
    Editor* open(const WidgetSelection& selection) {
        detail = std::make_unique<SettingsWidgetsDetailEditor>(*context, selection);
        auto* editor = qobject_cast<Editor*>(detail->kindEditor());
        EXPECT_NE(editor, nullptr);
        detail->resize(480, 900);
        detail->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(detail.get()));
        return editor;
    }
    // The selection's editor in the main window's inspector at its narrowest
    // (260 wide, as the window leaves it at 1280): the controls that reach
    // past the panel's edges, where the operator has to scroll sideways.
    QStringList cutInInspector(const WidgetSelection& selection) {
        inspector = std::make_unique<WidgetDetailHost>(*context);
        inspector->resize(260, 900);
        inspector->showWidgets(selection);
        inspector->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(inspector.get()));
        QCoreApplication::processEvents();
        auto* area = inspector->findChild<QScrollArea*>();
        if (!area || !area->widget()) return {QStringLiteral("no editor")};
        const auto cutNow = [area] {
            QStringList cut;
            for (auto* control : area->widget()->findChildren<QWidget*>()) {
                const bool operated = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                                      qobject_cast<QComboBox*>(control);
                if (!operated || !control->isVisibleTo(area->widget())) continue;
                const QRect shown(control->mapTo(area->viewport(), QPoint()), control->size());
                if (shown.left() < 0 || shown.right() >= area->viewport()->width())
                    cut << QString::fromLatin1(control->metaObject()->className()) + QLatin1Char('#') +
                               control->objectName();
            }
            return cut;
        };
        // Labels lined up and marked take a few turns of the loop to settle.
        for (int pass = 0; pass < 20 && !cutNow().isEmpty(); ++pass) QTest::qWait(20);
        return cutNow();
    }
    static void choose(MixedPicker* picker, int row) {
        Q_EMIT picker->activated(row);
        QCoreApplication::processEvents();
    }
    // Typed over the whole text and committed with Return, as an operator does.
    static void commitTyped(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    DeviceSettings device;
    NetworkModel network;
    std::unique_ptr<PortableSettings> document;
    std::shared_ptr<CompositionModel> model;
    std::shared_ptr<Composition> composition;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<WidgetInspectorContext> context;
    std::unique_ptr<SettingsWidgetsDetailEditor> detail;
    std::unique_ptr<WidgetDetailHost> inspector;
};

} // namespace kestrin::test
