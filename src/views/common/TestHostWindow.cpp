#include "views/common/TestHostWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrin {

std::unique_ptr<QWidget> makeTestHostWindow() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("testHost");
    auto* layout = new QVBoxLayout(window.get());
    // Untranslated: no table is read for it.
    auto* text = new QLabel(QStringLiteral("Running Unit Tests"), window.get());
    text->setObjectName("testHostText");
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return window;
}

} // namespace kestrin
