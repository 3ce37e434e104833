#pragma once

#include "models/actions/OSCActionsProcessor.h"

#include <QLabel>
#include <QWidget>

#include <optional>
#include <vector>

class QGridLayout;

namespace kestrin {

class PortableSettings;
class StepperRow;

// One cell of the OSC method reference: its text verbatim, a heading in the
// accent colour and bold, outlined so the cells rule the table.
class OSCActionsInfoItem : public QLabel {
    Q_OBJECT
public:
    OSCActionsInfoItem(const QString& text, bool heading, QWidget* parent = nullptr);
    bool isHeading() const { return heading_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool heading_;
};

// The reference of every OSC method the processor accepts, in its four
// sections, each address under the root the current actions id gives; read
// from the processor's own command table. Follows the actions settings.
// Main thread.
class OSCActionsInfo : public QWidget {
    Q_OBJECT
public:
    explicit OSCActionsInfo(PortableSettings& document, QWidget* parent = nullptr);

    // The cell texts of the reference rows, section by section (no headers).
    std::vector<std::vector<QString>> rowTexts() const { return rowTexts_; }
    void refresh();

private:
    PortableSettings& document_;
    QGridLayout* grid_;
    std::vector<std::vector<QString>> rowTexts_;
    std::optional<std::optional<std::int64_t>> shownId_;
};

// The OSC page of the actions: the actions id with its switch, then the
// method reference. Main thread.
class OSCActionsEditor : public QWidget {
    Q_OBJECT
public:
    explicit OSCActionsEditor(PortableSettings& document, QWidget* parent = nullptr);

    StepperRow* idRow() const { return idRow_; }
    OSCActionsInfo* reference() const { return info_; }

private:
    void refresh();

    PortableSettings& document_;
    StepperRow* idRow_;
    OSCActionsInfo* info_;
};

} // namespace kestrin
